// SDL's audio device as an AudioOutput: signed 16-bit stereo at the primary
// rate, pulled by SDL's audio thread. SDL_AUDIODRIVER chooses the driver
// ("dummy" and "disk" play without a sound card).
#pragma once

#include "platform/audio/AudioOutput.h"

namespace kv::platform {

class SdlAudioOutput final : public AudioOutput {
public:
    SdlAudioOutput() = default;
    ~SdlAudioOutput() override;
    SdlAudioOutput(const SdlAudioOutput&) = delete;
    SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

    // Takes SDL's audio subsystem; false when no driver works.
    [[nodiscard]] bool initialize();
    [[nodiscard]] bool start(uint32_t rate, AudioMixSource& source) override;
    void stop() override;
    uint32_t periodFrames() const override { return periodFrames_; }

private:
    static void pull(void* self, uint8_t* stream, int length);

    uint32_t device_ = 0;
    uint32_t periodFrames_ = 1024;
    AudioMixSource* source_ = nullptr;
    bool subsystem_ = false;
};

} // namespace kv::platform
