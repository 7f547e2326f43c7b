// A secondary buffer of an audio device (IDirectSoundBuffer8 with its 3D
// interface): a ring of PCM samples that plays once or looping. Lock gives
// the region asked for in at most two spans (the second one when the region
// wraps at the ring's end); the play cursor follows the mixer and the write
// cursor lies one output period ahead of it, in whole blocks. A duplicate
// shares the samples of its original and outlives it.
//
// The spans are a copy of the region, not the ring itself: unlock copies
// them back under the mixer's lock. A writer that falls behind the play
// cursor (a slow frame, a loaded machine) then only makes the output glitch;
// it never writes samples while the output's thread reads them.
#pragma once

#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioTypes.h"

#include <memory>
#include <vector>

namespace kv::platform {

struct AudioSpan {
    uint8_t* bytes = nullptr;
    uint32_t length = 0;
};

class AudioBuffer {
public:
    // The buffer keeps its mixer alive, so it may outlive its device.
    AudioBuffer(std::shared_ptr<AudioMixer> mixer, std::shared_ptr<AudioVoice> voice);
    ~AudioBuffer();
    AudioBuffer(const AudioBuffer&) = delete;
    AudioBuffer& operator=(const AudioBuffer&) = delete;

    [[nodiscard]] AudioResult lock(uint32_t offset, uint32_t bytes, AudioSpan& first, AudioSpan& second,
                                   uint32_t flags = 0);
    [[nodiscard]] AudioResult unlock(const AudioSpan& first, const AudioSpan& second);
    [[nodiscard]] AudioResult play(uint32_t flags);
    [[nodiscard]] AudioResult stop();
    [[nodiscard]] AudioResult getStatus(uint32_t& status) const;
    [[nodiscard]] AudioResult getCurrentPosition(uint32_t* playCursor, uint32_t* writeCursor) const;
    [[nodiscard]] AudioResult setCurrentPosition(uint32_t offset);
    [[nodiscard]] AudioResult setVolume(int32_t hundredthsOfDecibel);
    [[nodiscard]] AudioResult getVolume(int32_t& hundredthsOfDecibel) const;
    // Nothing is ever lost in memory, so there is nothing to restore.
    [[nodiscard]] AudioResult restore() { return DS_OK; }
    [[nodiscard]] AudioResult set3D(const Buffer3DParameters& parameters, uint32_t apply);
    [[nodiscard]] AudioResult get3D(Buffer3DParameters& parameters) const;

    const WaveFormat& format() const { return voice_->format; }
    uint32_t flags() const { return voice_->flags; }
    uint32_t bytes() const { return static_cast<uint32_t>(voice_->samples->bytes.size()); }

    // For duplication by the device.
    const std::shared_ptr<AudioVoice>& voice() const { return voice_; }

private:
    std::shared_ptr<AudioMixer> mixer_;
    std::shared_ptr<AudioVoice> voice_;
    // The region of the last lock: where it starts in the ring, and its copy.
    uint32_t lockedOffset_ = 0;
    std::vector<uint8_t> locked_;
};

} // namespace kv::platform
