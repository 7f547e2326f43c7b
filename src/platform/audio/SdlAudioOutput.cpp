/*
 * Plays a mix source through SDL, whose audio thread calls pull() for each period. initialize()
 * must succeed before start(), which opens the device and unpauses it.
 */
#include "platform/audio/SdlAudioOutput.h"

#include "platform/audio/AudioDevice.h"

#include <SDL.h>

namespace kv::platform {

SdlAudioOutput::~SdlAudioOutput()
{
    // The device must close before its subsystem is released.
    stop();
    if (subsystem_)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudioOutput::initialize()
{
    // Taken at most once, to match the single release in the destructor.
    if (!subsystem_ && SDL_InitSubSystem(SDL_INIT_AUDIO) == 0)
        subsystem_ = true;
    return subsystem_;
}

void SdlAudioOutput::pull(void* self, uint8_t* stream, int length)
{
    auto* output = static_cast<SdlAudioOutput*>(self);
    // A stereo frame is two 2-byte samples: 4096 bytes hold 1024 frames.
    const auto frames = static_cast<uint32_t>(length) / 4;
    output->source_->mix(reinterpret_cast<int16_t*>(stream), frames);
}

bool SdlAudioOutput::start(uint32_t rate, AudioMixSource& source)
{
    // Closing any earlier device first keeps its callback from seeing source_ change.
    stop();
    source_ = &source;
    SDL_AudioSpec wanted{};
    wanted.freq = static_cast<int>(rate);
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 2;
    wanted.samples = static_cast<Uint16>(periodFrames_);
    wanted.callback = &SdlAudioOutput::pull;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    // The mixer makes exactly this format; SDL converts for the card.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device_ == 0)
        return false;
    // SDL may grant another buffer size than the one requested.
    periodFrames_ = obtained.samples;
    // SDL opens devices paused; callbacks begin here.
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void SdlAudioOutput::stop()
{
    if (device_ != 0) {
        SDL_CloseAudioDevice(device_);
        device_ = 0;
    }
}

AudioResult createSdlAudioDevice(std::unique_ptr<AudioDevice>& device)
{
    device.reset();
    auto output = std::make_unique<SdlAudioOutput>();
    if (!output->initialize())
        return DSERR_NODRIVER;
    device = std::make_unique<AudioDevice>(std::move(output));
    return DS_OK;
}

} // namespace kv::platform
