#include "platform/audio/AudioBuffer.h"

#include <cmath>
#include <mutex>

namespace kv::platform {

AudioBuffer::AudioBuffer(std::shared_ptr<AudioMixer> mixer, std::shared_ptr<AudioVoice> voice)
    : mixer_(std::move(mixer)), voice_(std::move(voice))
{
    mixer_->add(voice_);
}

AudioBuffer::~AudioBuffer()
{
    mixer_->remove(voice_.get());
}

AudioResult AudioBuffer::lock(uint32_t offset, uint32_t bytes, AudioSpan& first, AudioSpan& second, uint32_t flags)
{
    first = {};
    second = {};
    const uint32_t size = this->bytes();
    if (flags & DSBLOCK_ENTIREBUFFER) {
        offset = 0;
        bytes = size;
    }
    if (offset >= size || bytes == 0 || bytes > size)
        return DSERR_INVALIDPARAM;
    uint8_t* data = voice_->samples->bytes.data();
    const uint32_t head = std::min(bytes, size - offset);
    first = {data + offset, head};
    if (head < bytes)
        second = {data, bytes - head};
    return DS_OK;
}

AudioResult AudioBuffer::unlock(const AudioSpan& first, const AudioSpan& second)
{
    // The bytes written since lock are handed to the output's thread here:
    // it reads samples only under this lock, so it sees them whole.
    const std::lock_guard lock(mixer_->mutex());
    const uint8_t* begin = voice_->samples->bytes.data();
    const uint8_t* end = begin + bytes();
    auto inside = [&](const AudioSpan& span) {
        return !span.bytes || (span.bytes >= begin && span.bytes + span.length <= end);
    };
    return inside(first) && inside(second) ? DS_OK : DSERR_INVALIDPARAM;
}

AudioResult AudioBuffer::play(uint32_t flags)
{
    const std::lock_guard lock(mixer_->mutex());
    voice_->looping = (flags & DSBPLAY_LOOPING) != 0;
    voice_->playing = true;
    return DS_OK;
}

AudioResult AudioBuffer::stop()
{
    const std::lock_guard lock(mixer_->mutex());
    voice_->playing = false;
    return DS_OK;
}

AudioResult AudioBuffer::getStatus(uint32_t& status) const
{
    const std::lock_guard lock(mixer_->mutex());
    status = 0;
    if (voice_->playing)
        status = DSBSTATUS_PLAYING | (voice_->looping ? DSBSTATUS_LOOPING : 0);
    return DS_OK;
}

AudioResult AudioBuffer::getCurrentPosition(uint32_t* playCursor, uint32_t* writeCursor) const
{
    const std::lock_guard lock(mixer_->mutex());
    const AudioVoice& voice = *voice_;
    const uint32_t block = voice.format.blockAlign;
    const uint32_t play = static_cast<uint32_t>(voice.position) * block;
    if (playCursor)
        *playCursor = play;
    if (writeCursor) {
        // The mixer reads one output period ahead of what is heard.
        const double step = static_cast<double>(voice.format.samplesPerSecond) / mixer_->outputRate();
        const auto ahead = static_cast<uint32_t>(std::ceil(mixer_->periodFrames() * step)) * block;
        *writeCursor = voice.playing ? (play + ahead) % bytes() : play;
    }
    return DS_OK;
}

AudioResult AudioBuffer::setCurrentPosition(uint32_t offset)
{
    if (offset >= bytes())
        return DSERR_INVALIDPARAM;
    const std::lock_guard lock(mixer_->mutex());
    voice_->position = offset / voice_->format.blockAlign;
    return DS_OK;
}

AudioResult AudioBuffer::setVolume(int32_t hundredthsOfDecibel)
{
    if (!(voice_->flags & DSBCAPS_CTRLVOLUME))
        return DSERR_CONTROLUNAVAIL;
    if (hundredthsOfDecibel < DSBVOLUME_MIN || hundredthsOfDecibel > DSBVOLUME_MAX)
        return DSERR_INVALIDPARAM;
    const std::lock_guard lock(mixer_->mutex());
    voice_->volume = hundredthsOfDecibel;
    return DS_OK;
}

AudioResult AudioBuffer::getVolume(int32_t& hundredthsOfDecibel) const
{
    const std::lock_guard lock(mixer_->mutex());
    hundredthsOfDecibel = voice_->volume;
    return DS_OK;
}

AudioResult AudioBuffer::set3D(const Buffer3DParameters& parameters, uint32_t apply)
{
    if (!(voice_->flags & DSBCAPS_CTRL3D))
        return DSERR_CONTROLUNAVAIL;
    if (parameters.mode > DS3DMODE_DISABLE || !(parameters.minDistance > 0.0f) ||
        !(parameters.maxDistance >= parameters.minDistance))
        return DSERR_INVALIDPARAM;
    const std::lock_guard lock(mixer_->mutex());
    if (apply == DS3D_DEFERRED) {
        voice_->deferred3D = parameters;
        voice_->hasDeferred3D = true;
    } else {
        voice_->parameters3D = parameters;
        voice_->hasDeferred3D = false;
    }
    return DS_OK;
}

AudioResult AudioBuffer::get3D(Buffer3DParameters& parameters) const
{
    if (!(voice_->flags & DSBCAPS_CTRL3D))
        return DSERR_CONTROLUNAVAIL;
    const std::lock_guard lock(mixer_->mutex());
    parameters = voice_->hasDeferred3D ? voice_->deferred3D : voice_->parameters3D;
    return DS_OK;
}

} // namespace kv::platform
