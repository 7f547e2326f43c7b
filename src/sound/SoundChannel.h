// The sound channels: what each one is called, where its files live, whether
// its sounds loop, how long their buffers are and what those can do.
#pragma once

#include "platform/audio/AudioTypes.h"

#include <cstdint>

namespace kv {

enum SOUND_CHANNEL : int32_t {
    SOUND_CHANNEL_EFFECT = 0,
    SOUND_CHANNEL_VOICE = 1,
    SOUND_CHANNEL_AMBIENT = 2,
    SOUND_CHANNEL_AMBIENT_LOOP = 3,
    SOUND_CHANNEL_MUSIC = 4,
    // Names only the master volume: no list, folder or buffer.
    SOUND_CHANNEL_MASTER = 6,
};

// Channels 0..4 hold sounds.
inline constexpr int32_t SOUND_CHANNEL_COUNT = 5;

struct SoundChannelInfo {
    const char* name;          // volume keys, automatic names, messages
    const char* folder;        // the resource folder of its ".ogg" files
    bool defaultLoop;          // every sound of the channel loops
    double bufferSeconds;      // the length of a streaming buffer
    uint32_t bufferFlags;      // DSBCAPS_* of its buffers
    bool mustBeMono;           // a decoded file must have one channel
};

// The channel's row; null outside 0..4.
const SoundChannelInfo* soundChannelInfo(int32_t channel);
bool isSoundChannel(int32_t channel);

// The name of a device result for messages ("Unknown DSound Error" for the
// ones without a name of their own).
const char* directSoundErrorText(platform::AudioResult result);

} // namespace kv
