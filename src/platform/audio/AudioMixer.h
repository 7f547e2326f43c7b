// The software mixer behind every audio device: the secondary buffers that
// play, the listener, and the sum of them all into signed 16-bit stereo.
//
// Each voice reads its ring of samples by linear interpolation at its own
// rate, scaled by its volume (10^(h/2000), -10000 silent). A mono voice
// without 3D plays at full level on both sides. A 3D voice (left-handed:
// right = top x front) is at 0 dB inside its minimum distance, falls by
// rolloff x 20 log10(d / min) dB beyond it and stays constant past its maximum;
// it pans by the side component of its direction: centred it plays at the 2D
// level, at the side the far channel is silent. No cones, no Doppler.
//
// The output's thread calls mix(); every other call comes from the device's
// users. One short lock, the mixer's own, guards the voices' state; sample
// bytes are written by their owner outside it, into the part the play cursor
// has left (as with any ring buffer device), and handed over by the buffer's
// unlock, which takes the lock.
#pragma once

#include "platform/audio/AudioOutput.h"
#include "platform/audio/AudioTypes.h"

#include <memory>
#include <mutex>
#include <vector>

namespace kv::platform {

// The samples of a buffer; duplicates share one.
struct AudioSamples {
    std::vector<uint8_t> bytes;
};

struct AudioVoice {
    std::shared_ptr<AudioSamples> samples;
    WaveFormat format;
    uint32_t flags = 0;          // DSBCAPS_*
    uint32_t frameCount = 0;
    int32_t volume = DSBVOLUME_MAX;
    bool playing = false;
    bool looping = false;
    double position = 0.0;       // in frames of the voice
    Buffer3DParameters parameters3D;
    Buffer3DParameters deferred3D;
    bool hasDeferred3D = false;
};

class AudioMixer final : public AudioMixSource {
public:
    AudioMixer() = default;
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    // Set before the output starts.
    void setOutput(uint32_t rate, uint32_t periodFrames);
    uint32_t outputRate() const { return outputRate_; }
    uint32_t periodFrames() const { return periodFrames_; }

    void add(const std::shared_ptr<AudioVoice>& voice);
    void remove(const AudioVoice* voice);

    // Inactive, the output is silent and the cursors move on.
    void setActive(bool active);

    void setListener(const ListenerParameters& parameters, uint32_t apply);
    ListenerParameters listener() const;
    // Applies the deferred listener and every voice's deferred 3D parameters.
    void commitDeferred();

    void mix(int16_t* frames, uint32_t frameCount) override;

    // The lock that guards every voice's state.
    std::mutex& mutex() const { return mutex_; }

    // The gains of one voice for the current listener (left, right), with the
    // mixer's lock held. Exposed for the tests of level and pan.
    void voiceGains(const AudioVoice& voice, float& left, float& right) const;

    static float volumeGain(int32_t hundredthsOfDecibel);

private:
    void mixVoice(AudioVoice& voice, float* accumulator, uint32_t frameCount) const;

    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<AudioVoice>> voices_;
    ListenerParameters listener_;
    ListenerParameters deferredListener_;
    bool hasDeferredListener_ = false;
    bool active_ = true;
    uint32_t outputRate_ = 44'100;
    uint32_t periodFrames_ = 512;
    std::vector<float> accumulator_;
};

} // namespace kv::platform
