// Where mixed sound goes: an output pulls frames of interleaved signed 16-bit
// stereo at the rate it was started with, one period at a time, from its
// source. The real output is SDL's audio device (SdlAudioOutput); tests pull
// a NullAudioOutput by hand. Outputs hold no policy: the mixer decides what
// every frame holds.
#pragma once

#include <cstdint>

namespace kv::platform {

class AudioMixSource {
public:
    virtual ~AudioMixSource() = default;
    // Fills `frameCount` stereo frames (2 x frameCount samples).
    virtual void mix(int16_t* frames, uint32_t frameCount) = 0;
};

class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    // Starts pulling from `source` at `rate` frames per second; false when the
    // output cannot play at all.
    [[nodiscard]] virtual bool start(uint32_t rate, AudioMixSource& source) = 0;
    // Stops pulling; the source is not called again once this returns.
    virtual void stop() = 0;
    // Frames pulled at once: how far ahead of the play cursor the mixer reads.
    virtual uint32_t periodFrames() const = 0;
};

} // namespace kv::platform
