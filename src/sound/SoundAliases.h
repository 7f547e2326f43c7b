// The repository of sound sources, one sorted list per channel, and the way a
// sound's name becomes a resource: a file of that name in the channel's
// folder, else the current scene's alias table, else the shared one; a name
// ending in "##" picks one of its numbered variants at random.
#pragma once

#include "sound/SoundChannel.h"
#include "sound/SoundSource.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kv {

struct SoundContext;

struct ResolvedSoundName {
    std::string resourceName;
    std::string aliasPath;
};

class SoundAliases {
public:
    explicit SoundAliases(SoundContext& context);
    ~SoundAliases();
    SoundAliases(const SoundAliases&) = delete;
    SoundAliases& operator=(const SoundAliases&) = delete;

    ResolvedSoundName resolve(int32_t channel, const std::string& requested) const;
    // Null for a channel outside 0..4.
    SoundSource* findOrAdd(int32_t channel, const std::string& resourceName, const std::string& aliasPath);
    SoundSource* findEffect(int32_t channel, const std::string& requested);

    // The loading stages the passes report.
    static constexpr int32_t DEALLOCATE_PROGRESS_STAGE = 6;
    static constexpr int32_t ALLOCATE_PROGRESS_STAGE = 12;

    // The sound thread's pass: refills, ends, expires and closes.
    void serviceAll(double now);
    void deallocateUnreferenced();
    [[nodiscard]] bool allocateAll();
    void releaseAll();

    bool preallocation() const { return preallocation_; }
    const std::vector<std::unique_ptr<SoundSource>>& sources(int32_t channel) const
    {
        return sources_[static_cast<size_t>(channel)];
    }

private:
    bool findAlias(const std::string& path, std::string& resourceName) const;

    SoundContext& context_;
    bool preallocation_ = true;
    std::array<std::vector<std::unique_ptr<SoundSource>>, SOUND_CHANNEL_COUNT> sources_;
};

} // namespace kv
