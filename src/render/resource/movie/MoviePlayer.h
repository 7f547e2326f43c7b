// The movies being played: one instance per movie texture that shows one,
// each advanced once per frame by the renderer's resource upkeep. Movies are
// ".ogv" files of the resource packages.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kv {

class CurrentTime;
class DXTextureHandler;
class IniConfig;
class MovieInstance;
class MovieSoundHost;
class ResourceDB;

class MoviePlayer {
public:
    static constexpr uint32_t PUSH_PLAYING = 0x8;
    static constexpr uint32_t PUSH_LOOP = 0x10;
    static constexpr double DEFAULT_FADE_TIME = 1.0;

    explicit MoviePlayer(ResourceDB& resources);
    ~MoviePlayer();
    MoviePlayer(const MoviePlayer&) = delete;
    MoviePlayer& operator=(const MoviePlayer&) = delete;

    // movie/sound_fadein_time: how long a companion sound fades in and out.
    void readSettings(const IniConfig& settings);
    void setSoundHost(MovieSoundHost* host) { sound_ = host; }

    // A player for the handler's movie (flags: PUSH_PLAYING, PUSH_LOOP); null,
    // logged, when there is no ".ogv" of its name.
    MovieInstance* pushInstance(DXTextureHandler& handler, uint32_t flags);
    // Stops and deletes it.
    void popInstance(MovieInstance* instance);
    // Every instance's frame step.
    void playAll(const CurrentTime& time);
    // Every instance's file closed and its companion faded out (the device
    // goes); a playing movie starts again at its next play.
    void deallocateAll();

    size_t instanceCount() const { return instances_.size(); }
    MovieInstance* instance(size_t index) const { return instances_[index].get(); }
    ResourceDB& resources() { return resources_; }
    MovieSoundHost* soundHost() const { return sound_; }
    double fadeTime() const { return fadeTime_; }

private:
    ResourceDB& resources_;
    MovieSoundHost* sound_ = nullptr;
    double fadeTime_ = DEFAULT_FADE_TIME;
    std::vector<std::unique_ptr<MovieInstance>> instances_;
};

} // namespace kv
