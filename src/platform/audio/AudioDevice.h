// The sound card as the engine sees it, in DirectSound 8's shape: its caps,
// the cooperative level, the primary format, the 3D listener of the primary
// buffer, secondary buffers and their duplicates, and deferred 3D settings
// committed together. Every answer is a DirectSound result value.
//
// The device mixes in software (AudioMixer) into one AudioOutput: SDL's audio
// device in the game (createSdlAudioDevice), a NullAudioOutput in tests. The
// output starts when the primary buffer plays, at the primary format's rate.
// There is no global focus: an inactive device is silent and its cursors move
// on.
#pragma once

#include "platform/audio/AudioBuffer.h"
#include "platform/audio/AudioOutput.h"
#include "platform/audio/AudioTypes.h"

#include <functional>
#include <memory>

namespace kv::platform {

class AudioDevice {
public:
    explicit AudioDevice(std::unique_ptr<AudioOutput> output);
    virtual ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // Every format flag, not emulated, no hardware buffers.
    [[nodiscard]] virtual AudioResult getCaps(AudioCaps& caps) const;
    // Every level is granted; the window it names does not matter here.
    [[nodiscard]] virtual AudioResult setCooperativeLevel(uint32_t level);

    [[nodiscard]] AudioResult setPrimaryFormat(const WaveFormat& format);
    [[nodiscard]] AudioResult getPrimaryFormat(WaveFormat& format) const;
    // Starts the output at the primary rate (the primary buffer always loops).
    [[nodiscard]] AudioResult playPrimary();

    [[nodiscard]] AudioResult createBuffer(const BufferDescription& description, std::unique_ptr<AudioBuffer>& buffer);
    // A new buffer over the same samples, stopped at position 0, at full volume.
    [[nodiscard]] AudioResult duplicateBuffer(const AudioBuffer& original, std::unique_ptr<AudioBuffer>& buffer);

    [[nodiscard]] AudioResult setListener(const ListenerParameters& parameters, uint32_t apply);
    [[nodiscard]] AudioResult getListener(ListenerParameters& parameters) const;
    [[nodiscard]] AudioResult commitDeferredSettings();

    void setActive(bool active) { mixer_->setActive(active); }

    AudioMixer& mixer() { return *mixer_; }

private:
    std::unique_ptr<AudioOutput> output_;
    std::shared_ptr<AudioMixer> mixer_;
    WaveFormat primaryFormat_;
    uint32_t cooperativeLevel_ = 0;
    bool outputStarted_ = false;
};

// Checks a PCM format a buffer or the primary buffer may take.
bool isPlayableFormat(const WaveFormat& format);

// The way the sound system makes its device (DirectSoundCreate8): a result
// and, on success, the device.
using AudioDeviceFactory = std::function<AudioResult(std::unique_ptr<AudioDevice>& device)>;

// SDL's audio output (SDL_AUDIODRIVER may choose "dummy" or "disk");
// DSERR_NODRIVER when SDL has no audio driver.
AudioResult createSdlAudioDevice(std::unique_ptr<AudioDevice>& device);

} // namespace kv::platform
