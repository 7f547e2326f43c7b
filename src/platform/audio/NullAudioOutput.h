// An output without a sound card: nothing pulls by itself; a test pulls a
// number of frames (or seconds of its own clock) and gets what the mixer made.
#pragma once

#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioOutput.h"

#include <memory>
#include <vector>

namespace kv::platform {

class NullAudioOutput final : public AudioOutput {
public:
    explicit NullAudioOutput(uint32_t periodFrames = 512) : periodFrames_(periodFrames) {}

    [[nodiscard]] bool start(uint32_t rate, AudioMixSource& source) override;
    void stop() override { source_ = nullptr; }
    uint32_t periodFrames() const override { return periodFrames_; }

    bool started() const { return source_ != nullptr; }
    uint32_t rate() const { return rate_; }
    // Mixes `frameCount` frames in whole periods (the last one may be short),
    // as a real output would; empty when not started.
    std::vector<int16_t> pull(uint32_t frameCount);
    // The frames of `seconds` at the started rate.
    std::vector<int16_t> pullSeconds(double seconds);

private:
    uint32_t periodFrames_;
    uint32_t rate_ = 0;
    AudioMixSource* source_ = nullptr;
};

// A device on a NullAudioOutput of its own: the game's sound without a sound
// card, where nothing plays unless pulled.
AudioResult createNullAudioDevice(std::unique_ptr<AudioDevice>& device);

} // namespace kv::platform
