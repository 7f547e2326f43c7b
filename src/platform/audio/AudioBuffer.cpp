/*
 * Puts a lockable, DirectSound-like buffer in front of one voice that the mixer plays. Writers get
 * a private copy of a ring region from lock, fill it, and hand it back through unlock, which
 * copies it into the shared samples. Playback state, cursors, volume and 3D settings live in the
 * voice, so the methods that read or change them take the mixer's mutex. Each unlock relies on the
 * offset and copy left by the latest lock, so a second lock replaces the first.
 */
#include "platform/audio/AudioBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

namespace kv::platform {

AudioBuffer::AudioBuffer(std::shared_ptr<AudioMixer> mixer, std::shared_ptr<AudioVoice> voice)
    : mixer_(std::move(mixer)), voice_(std::move(voice))
{
    mixer_->add(voice_);
}

AudioBuffer::~AudioBuffer()
{
    // Only the voice leaves the mixer; the samples live on while a duplicate's voice still shares
    // them.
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
    // In a 1000-byte ring, locking 300 bytes at 900 gives a head of 100 and a second span of 200
    // from the ring's start.
    const uint32_t head = std::min(bytes, size - offset);
    {
        // The region as it stands, for a caller that reads before it writes.
        const std::lock_guard lock(mixer_->mutex());
        const uint8_t* ring = voice_->samples->bytes.data();
        locked_.assign(ring + offset, ring + offset + head);
        locked_.insert(locked_.end(), ring, ring + (bytes - head));
    }
    lockedOffset_ = offset;
    // Both spans point into one contiguous copy. They are taken after the insert, which may move
    // the vector's memory.
    first = {locked_.data(), head};
    if (head < bytes)
        second = {locked_.data() + head, bytes - head};
    return DS_OK;
}

AudioResult AudioBuffer::unlock(const AudioSpan& first, const AudioSpan& second)
{
    const uint8_t* begin = locked_.data();
    // Spans are compared as addresses: a stray one may point anywhere.
    const auto low = reinterpret_cast<uintptr_t>(begin);
    const uintptr_t high = low + locked_.size();
    // A null span passes as unused. The length is compared with the room left, since adding it to
    // the address could overflow.
    auto inside = [&](const AudioSpan& span) {
        const auto at = reinterpret_cast<uintptr_t>(span.bytes);
        return !span.bytes || (at >= low && at <= high && span.length <= high - at);
    };
    // Both spans are checked before either is copied, so a refused unlock leaves the ring
    // unchanged.
    if (!inside(first) || !inside(second))
        return DSERR_INVALIDPARAM;
    // The written bytes reach the ring under the mixer's lock, so the
    // output's thread sees them whole.
    const std::lock_guard lock(mixer_->mutex());
    std::vector<uint8_t>& ring = voice_->samples->bytes;
    const size_t size = ring.size();
    auto copyBack = [&](const AudioSpan& span) {
        if (!span.bytes || size == 0)
            return;
        // The span's distance into the copy gives its place in the ring: locked at 900 of 1000, a
        // span 100 bytes in lands at (900 + 100) % 1000 = 0.
        size_t at = (lockedOffset_ + static_cast<size_t>(span.bytes - begin)) % size;
        const uint8_t* from = span.bytes;
        size_t left = span.length;
        while (left > 0) {
            // A caller may pass the whole region as one span, so a run stops at the ring's end and
            // the rest continues at 0.
            const size_t run = std::min(left, size - at);
            std::memcpy(ring.data() + at, from, run);
            from += run;
            left -= run;
            at = 0;
        }
    };
    copyBack(first);
    copyBack(second);
    // A stream locks a part of its ring at a time and keeps the copy's
    // memory for the next; a whole sound written once gives it back.
    if (locked_.size() * 2 > size)
        locked_ = {};
    return DS_OK;
}

AudioResult AudioBuffer::play(uint32_t flags)
{
    const std::lock_guard lock(mixer_->mutex());
    // The position is left alone, so playing after stop() resumes where the voice stood.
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
    // The position counts frames; its fraction is dropped before scaling, so the cursor falls on a
    // block boundary.
    const uint32_t play = static_cast<uint32_t>(voice.position) * block;
    if (playCursor)
        *playCursor = play;
    if (writeCursor) {
        // The mixer reads one output period ahead of what is heard.
        const double step = static_cast<double>(voice.format.samplesPerSecond) / mixer_->outputRate();
        // At 22050 Hz on a 44100 Hz output, step is 0.5, so a 1024-frame period puts the cursor
        // 512 frames ahead, or 1024 bytes with 2-byte blocks. Rounding up happens in frames to
        // keep blocks whole.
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
    // Integer division rounds down to a whole frame: offset 7 with 4-byte blocks becomes frame 1.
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
    // The distance tests are written as negated comparisons so that NaN is refused too.
    if (parameters.mode > DS3DMODE_DISABLE || !(parameters.minDistance > 0.0f) ||
        !(parameters.maxDistance >= parameters.minDistance))
        return DSERR_INVALIDPARAM;
    const std::lock_guard lock(mixer_->mutex());
    if (apply == DS3D_DEFERRED) {
        voice_->deferred3D = parameters;
        voice_->hasDeferred3D = true;
    } else {
        // An immediate change also drops a pending deferred one, which would otherwise overwrite
        // it at the next commit.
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
    // Pending settings come first, so a caller that reads, edits and writes back builds on its
    // latest change.
    parameters = voice_->hasDeferred3D ? voice_->deferred3D : voice_->parameters3D;
    return DS_OK;
}

} // namespace kv::platform
