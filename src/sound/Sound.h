// A named sound of a channel, made from a sound source. While it plays it
// holds a playback instance of its source; it registers with the source for
// as long as it lives. This is its life and its connection; playing, volume,
// position, fades, events and its save record build on them.
#pragma once

#include "platform/audio/AudioTypes.h"

#include <cstdint>
#include <string>

namespace kv {

class SoundSource;
class SoundThread;
struct SoundContext;

inline constexpr uint32_t SOUND_LOOP = 0x1;
inline constexpr uint32_t SOUND_PLAYING = 0x2;
inline constexpr uint32_t SOUND_CONNECTED = 0x4;
inline constexpr uint32_t SOUND_REGISTERED = 0x8;
inline constexpr uint32_t SOUND_IN_EVENT = 0x10;
inline constexpr uint32_t SOUND_MUTED = 0x20;
inline constexpr uint32_t SOUND_3D = 0x40;
inline constexpr uint32_t SOUND_PLACED = 0x80;
inline constexpr uint32_t SOUND_POSITIONAL = 0x100;
inline constexpr uint32_t SOUND_POSITION_CHANGED = 0x200;
inline constexpr uint32_t SOUND_OTHER_3D_CHANGED = 0x400;
inline constexpr uint32_t SOUND_RESTORE = 0x800;
inline constexpr uint32_t SOUND_VOLUME_REAPPLIED = 0x1000;
inline constexpr uint32_t SOUND_RELEASE_AFTER_PLAYING = 0x2000;
inline constexpr uint32_t SOUND_AUTORELEASE = 0x4000;
inline constexpr uint32_t SOUND_DELETE_PENDING = 0x8000;
inline constexpr uint32_t SOUND_ATTENUATED = 0x100000;

class Sound {
public:
    static constexpr size_t MAX_NAME = 127;

    Sound(SoundContext& context, SoundSource& source, const std::string& name, bool loop, bool want3D);
    ~Sound();
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;

    const std::string& name() const { return name_; }
    // "AUTO-<channel>-<8 hex digits>", unique among live sounds.
    void makeAutoName();
    int32_t channel() const;
    SoundSource& source() const { return source_; }
    SoundThread* thread() const { return thread_; }
    uint32_t flags() const { return flags_; }
    bool hasFlag(uint32_t flag) const { return (flags_ & flag) != 0; }
    float volume() const { return volume_; }
    const platform::Buffer3DParameters& parameters3D() const { return parameters3D_; }

    [[nodiscard]] bool push();
    [[nodiscard]] bool pop();
    [[nodiscard]] bool release();
    [[nodiscard]] bool connect(bool forceAllocation, double time);
    [[nodiscard]] bool disconnect();
    // Stops and gives the playback instance back; false, silent, when the
    // sound neither holds one nor is muted.
    [[nodiscard]] bool stop(bool notify);

private:
    SoundContext& context_;
    SoundSource& source_;
    uint32_t flags_ = 0;
    double resumeTime_ = 0.0;
    float volume_ = 100.0f;
    std::string name_;
    SoundThread* thread_ = nullptr;
    platform::Buffer3DParameters parameters3D_;
};

} // namespace kv
