/*
 * Checks requests in DirectSound's terms and passes the work to one mixer, which the output and
 * the buffers share. The primary path has a fixed order: a cooperative level, then a primary
 * format, then playPrimary, which configures the mixer and starts the output. Creating a buffer
 * needs the level but not a running output. Each buffer gets its own voice, while duplicates share
 * their original's samples.
 */
#include "platform/audio/AudioDevice.h"

#include <new>

namespace kv::platform {

bool isPlayableFormat(const WaveFormat& format)
{
    // The derived fields must agree with the basic ones: 16-bit stereo needs blockAlign 2 * 16 / 8
    // = 4, and at 44100 Hz 176400 bytes per second.
    return format.formatTag == WAVE_FORMAT_PCM && (format.channels == 1 || format.channels == 2) &&
           (format.bitsPerSample == 8 || format.bitsPerSample == 16) &&
           format.blockAlign == format.channels * format.bitsPerSample / 8 &&
           format.samplesPerSecond >= AUDIO_MIN_SAMPLE_RATE && format.samplesPerSecond <= AUDIO_MAX_SAMPLE_RATE &&
           format.averageBytesPerSecond == format.samplesPerSecond * format.blockAlign;
}

AudioDevice::AudioDevice(std::unique_ptr<AudioOutput> output)
    : output_(std::move(output)), mixer_(std::make_shared<AudioMixer>())
{
}

AudioDevice::~AudioDevice()
{
    // The output was given a reference to the mixer, and mixer_ is released before output_ because
    // it is declared later, so the output has to stop first.
    if (outputStarted_)
        output_->stop();
}

AudioResult AudioDevice::getCaps(AudioCaps& caps) const
{
    caps = {};
    caps.flags = DSCAPS_PRIMARYMONO | DSCAPS_PRIMARYSTEREO | DSCAPS_PRIMARY8BIT | DSCAPS_PRIMARY16BIT |
                 DSCAPS_CONTINUOUSRATE | DSCAPS_SECONDARYMONO | DSCAPS_SECONDARYSTEREO | DSCAPS_SECONDARY8BIT |
                 DSCAPS_SECONDARY16BIT;
    caps.minSecondarySampleRate = AUDIO_MIN_SAMPLE_RATE;
    caps.maxSecondarySampleRate = AUDIO_MAX_SAMPLE_RATE;
    caps.primaryBuffers = 1;
    return DS_OK;
}

AudioResult AudioDevice::setCooperativeLevel(uint32_t level)
{
    // Level 0 is refused, which leaves 0 free to mean that no level has been set.
    if (level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY)
        return DSERR_INVALIDPARAM;
    cooperativeLevel_ = level;
    return DS_OK;
}

AudioResult AudioDevice::setPrimaryFormat(const WaveFormat& format)
{
    if (cooperativeLevel_ == 0)
        return DSERR_PRIOLEVELNEEDED;
    if (!isPlayableFormat(format))
        return DSERR_BADFORMAT;
    // The mixer and the output take their rate when the output starts, so the format is fixed from
    // then on.
    if (outputStarted_)
        return DSERR_INVALIDCALL;
    primaryFormat_ = format;
    return DS_OK;
}

AudioResult AudioDevice::getPrimaryFormat(WaveFormat& format) const
{
    format = primaryFormat_;
    // A rate of zero marks a primary format that has not been set.
    return primaryFormat_.samplesPerSecond ? DS_OK : DSERR_UNINITIALIZED;
}

AudioResult AudioDevice::playPrimary()
{
    if (outputStarted_)
        return DS_OK;
    if (!primaryFormat_.samplesPerSecond)
        return DSERR_UNINITIALIZED;
    // The mixer must know its rate and period before the output starts, since the output may then
    // draw on it. If the start fails, outputStarted_ stays false and a later call tries again.
    mixer_->setOutput(primaryFormat_.samplesPerSecond, output_->periodFrames());
    if (!output_->start(primaryFormat_.samplesPerSecond, *mixer_))
        return DSERR_NODRIVER;
    outputStarted_ = true;
    return DS_OK;
}

AudioResult AudioDevice::createBuffer(const BufferDescription& description, std::unique_ptr<AudioBuffer>& buffer)
{
    // Cleared first, so a refused request leaves the caller with null and not an older buffer.
    buffer.reset();
    if (cooperativeLevel_ == 0)
        return DSERR_UNINITIALIZED;
    if (description.flags & DSBCAPS_PRIMARYBUFFER)
        return DSERR_INVALIDPARAM;
    if (!isPlayableFormat(description.format))
        return DSERR_BADFORMAT;
    // 3D needs one channel to place.
    if ((description.flags & DSBCAPS_CTRL3D) && description.format.channels != 1)
        return DSERR_INVALIDPARAM;
    const uint32_t block = description.format.blockAlign;
    // Rounds down to whole blocks: 1003 bytes with 4-byte blocks become 1000. The minimum is
    // tested on the rounded size, the maximum on the size asked for.
    const uint32_t bytes = description.bufferBytes / block * block;
    if (bytes < DSBSIZE_MIN || description.bufferBytes > DSBSIZE_MAX)
        return DSERR_INVALIDPARAM;
    auto voice = std::make_shared<AudioVoice>();
    auto samples = std::make_shared<AudioSamples>();
    try {
        // Silence of the format: 8-bit PCM is unsigned.
        samples->bytes.assign(bytes, description.format.bitsPerSample == 8 ? 0x80 : 0);
    } catch (const std::bad_alloc&) {
        return DSERR_OUTOFMEMORY;
    }
    voice->samples = std::move(samples);
    voice->format = description.format;
    voice->flags = description.flags;
    voice->frameCount = bytes / block;
    buffer = std::make_unique<AudioBuffer>(mixer_, std::move(voice));
    return DS_OK;
}

AudioResult AudioDevice::duplicateBuffer(const AudioBuffer& original, std::unique_ptr<AudioBuffer>& buffer)
{
    buffer.reset();
    const AudioVoice& source = *original.voice();
    auto voice = std::make_shared<AudioVoice>();
    // Sharing the pointer means bytes unlocked through either buffer are heard in both. Volume and
    // 3D settings are not taken over from the original.
    voice->samples = source.samples;
    voice->format = source.format;
    voice->flags = source.flags;
    voice->frameCount = source.frameCount;
    buffer = std::make_unique<AudioBuffer>(mixer_, std::move(voice));
    return DS_OK;
}

AudioResult AudioDevice::setListener(const ListenerParameters& parameters, uint32_t apply)
{
    if (apply != DS3D_IMMEDIATE && apply != DS3D_DEFERRED)
        return DSERR_INVALIDPARAM;
    mixer_->setListener(parameters, apply);
    return DS_OK;
}

AudioResult AudioDevice::getListener(ListenerParameters& parameters) const
{
    parameters = mixer_->listener();
    return DS_OK;
}

AudioResult AudioDevice::commitDeferredSettings()
{
    mixer_->commitDeferred();
    return DS_OK;
}

} // namespace kv::platform
