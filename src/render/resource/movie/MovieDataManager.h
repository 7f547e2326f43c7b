// The movies of the render core: the resource manager of their data (one
// entry per ".ogv" name, shared by the instances that show it) and the list
// of the instances that play them, one per texture that shows a movie, each
// advanced once per frame by the renderer's resource upkeep. An instance
// holds a reference in its movie's entry for its whole life, so the sweep
// never unloads a movie that is shown.
#pragma once

#include "core/resource/KvResourceManager.h"
#include "core/resource/ResourceKinds.h"
#include "render/resource/movie/MovieTheoraData.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace kv {

class CurrentTime;
class DXTextureHandler;
class IniConfig;
class MovieInstance;
class MovieSoundHost;
class TextureManager;

class MovieDataManager final : public KvResourceManager<MovieTheoraData, NO_PROGRESS_STAGE, NO_PROGRESS_STAGE> {
public:
    static constexpr uint32_t PUSH_PLAYING = 0x8;
    static constexpr uint32_t PUSH_LOOP = 0x10;
    static constexpr double DEFAULT_FADE_TIME = 1.0;

    explicit MovieDataManager(ResourceContext& context);
    // Instances still in the list are reported and let go first.
    ~MovieDataManager() override;
    MovieDataManager(const MovieDataManager&) = delete;
    MovieDataManager& operator=(const MovieDataManager&) = delete;

    // movie/sound_fadein_time: how long a companion sound fades in and out.
    void readSettings(const IniConfig& settings);
    void setSoundHost(MovieSoundHost* host) { sound_ = host; }
    // On (the default): a movie's entry is loaded and allocated as soon as an
    // instance registers in it, while its texture loads, rather than in the
    // first frame it plays.
    void setAllocateOnRegistration(bool enabled) { allocateOnRegistration_ = enabled; }
    // The texture manager whose cache reads the last-use times that shown
    // frames stamp on their textures; none stamps nothing.
    void setTextureTracking(const TextureManager* textures) { textures_ = textures; }

    // A registered instance for the handler's movie (flags: PUSH_PLAYING,
    // PUSH_LOOP); none when there is no ".ogv" of its name or it cannot be
    // registered (logged).
    MovieInstance* pushInstance(DXTextureHandler& handler, uint32_t flags);
    // Unregisters, stops and deletes it.
    void popInstance(MovieInstance* instance);
    // Every instance's frame step, in list order.
    void playAll(const CurrentTime& time);

    // Loads the entry's data object when needed and allocates it.
    [[nodiscard]] bool loadAndAllocate(ResourceEntry& entry);
    // Takes the instance's reference out of its entry; false, logged, when
    // it was not there.
    [[nodiscard]] bool removeReference(MovieInstance& instance);
    // Stamps the handler's last-use time while textures are tracked.
    void noteTextureUse(DXTextureHandler& handler) const;

    size_t instanceCount() const { return instances_.size(); }
    MovieInstance* instance(size_t index) const { return instances_[index].get(); }
    MovieSoundHost* soundHost() const { return sound_; }
    double fadeTime() const { return fadeTime_; }

protected:
    // The instances let their streams go with their entries' allocations
    // (the device goes); their companions fade out, and a playing movie
    // starts again at its next play.
    void afterDeallocate() override;

private:
    [[nodiscard]] bool addReference(MovieInstance& instance);

    MovieSoundHost* sound_ = nullptr;
    const TextureManager* textures_ = nullptr;
    double fadeTime_ = DEFAULT_FADE_TIME;
    bool allocateOnRegistration_ = true;
    std::vector<std::unique_ptr<MovieInstance>> instances_;
};

} // namespace kv
