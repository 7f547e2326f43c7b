/*
 * Sums the playing voices into interleaved signed 16-bit stereo. Under the mutex, mix() clears a
 * float accumulator, lets mixVoice() add each playing voice to it, then clamps and rounds the
 * sums. mixVoice() asks voiceGains() once per call for its left and right factors, so a change of
 * volume, listener or 3D parameters is heard from the next mix() on. The setters take the same
 * lock, so nothing they change moves during a mix.
 */
#include "platform/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

namespace kv::platform {

namespace {

AudioVector minus(const AudioVector& a, const AudioVector& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float dot(const AudioVector& a, const AudioVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
AudioVector cross(const AudioVector& a, const AudioVector& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float length(const AudioVector& a) { return std::sqrt(dot(a, a)); }

// One sample of frame `frame`, channel `channel`, as a float of 16-bit scale.
float sampleAt(const AudioVoice& voice, uint32_t frame, uint32_t channel)
{
    // Widening before the multiplication keeps a large offset from wrapping at 32 bits. The frame
    // must lie within the bytes.
    const uint8_t* bytes = voice.samples->bytes.data() + static_cast<size_t>(frame) * voice.format.blockAlign;
    // 8-bit PCM is unsigned with silence at 128: 0 becomes -32768 and 255 becomes 32512.
    if (voice.format.bitsPerSample == 8)
        return static_cast<float>((static_cast<int32_t>(bytes[channel]) - 128) * 256);
    const uint8_t* sample = bytes + channel * 2;
    // Joining the bytes low first works on any host order and alignment; the last cast restores
    // the sign, so 0x8000 reads as -32768.
    return static_cast<float>(static_cast<int16_t>(static_cast<uint16_t>(sample[0] | (sample[1] << 8))));
}

} // namespace

float AudioMixer::volumeGain(int32_t hundredthsOfDecibel)
{
    // The formula alone would still give 0.00001 here, not silence.
    if (hundredthsOfDecibel <= DSBVOLUME_MIN)
        return 0.0f;
    // Positive values count as 0, so volume only attenuates: -2000 gives 0.1.
    return static_cast<float>(std::pow(10.0, std::min(hundredthsOfDecibel, 0) / 2000.0));
}

void AudioMixer::setOutput(uint32_t rate, uint32_t periodFrames)
{
    const std::lock_guard lock(mutex_);
    outputRate_ = rate;
    periodFrames_ = periodFrames;
}

void AudioMixer::add(const std::shared_ptr<AudioVoice>& voice)
{
    const std::lock_guard lock(mutex_);
    voices_.push_back(voice);
}

void AudioMixer::remove(const AudioVoice* voice)
{
    const std::lock_guard lock(mutex_);
    std::erase_if(voices_, [voice](const std::shared_ptr<AudioVoice>& held) { return held.get() == voice; });
}

void AudioMixer::setActive(bool active)
{
    const std::lock_guard lock(mutex_);
    active_ = active;
}

void AudioMixer::setListener(const ListenerParameters& parameters, uint32_t apply)
{
    const std::lock_guard lock(mutex_);
    if (apply == DS3D_DEFERRED) {
        deferredListener_ = parameters;
        hasDeferredListener_ = true;
    } else {
        listener_ = parameters;
        // Otherwise the next commit would overwrite this newer setting with the older deferred
        // one.
        hasDeferredListener_ = false;
    }
}

ListenerParameters AudioMixer::listener() const
{
    const std::lock_guard lock(mutex_);
    // Returning the pending values lets a caller read, change one field and write back without
    // losing earlier deferred changes.
    return hasDeferredListener_ ? deferredListener_ : listener_;
}

void AudioMixer::commitDeferred()
{
    // One lock spans the listener and the voices, so no mix hears half of a commit.
    const std::lock_guard lock(mutex_);
    if (hasDeferredListener_)
        listener_ = deferredListener_;
    hasDeferredListener_ = false;
    for (const auto& voice : voices_) {
        if (voice->hasDeferred3D)
            voice->parameters3D = voice->deferred3D;
        voice->hasDeferred3D = false;
    }
}

void AudioMixer::voiceGains(const AudioVoice& voice, float& left, float& right) const
{
    const float gain = volumeGain(voice.volume);
    left = gain;
    right = gain;
    const Buffer3DParameters& p = voice.parameters3D;
    if (!(voice.flags & DSBCAPS_CTRL3D) || p.mode == DS3DMODE_DISABLE)
        return;
    // The source's direction in the listener's frame.
    AudioVector relative = p.position;
    AudioVector rightAxis{1.0f, 0.0f, 0.0f};
    if (p.mode == DS3DMODE_NORMAL) {
        relative = minus(p.position, listener_.position);
        // The default top (0,1,0) and front (0,0,1) give (1,0,0). Parallel vectors give length
        // zero and fall back to that axis.
        rightAxis = cross(listener_.orientTop, listener_.orientFront);
        const float axisLength = length(rightAxis);
        rightAxis = axisLength > 0.0f ? AudioVector{rightAxis.x / axisLength, rightAxis.y / axisLength,
                                                    rightAxis.z / axisLength}
                                      : AudioVector{1.0f, 0.0f, 0.0f};
    }
    const float distance = length(relative);
    // The floor keeps the division below from meeting a zero minimum.
    const float minDistance = std::max(p.minDistance, 1e-6f);
    const float clamped = std::min(distance, std::max(p.maxDistance, minDistance));
    float attenuation = 1.0f;
    if (clamped > minDistance) {
        // With minimum 1 and rolloff 1, distance 2 gives about -6 dB, a factor of 0.5.
        const double decibels = -listener_.rolloffFactor * 20.0 * std::log10(clamped / minDistance);
        attenuation = static_cast<float>(std::pow(10.0, decibels / 20.0));
    }
    // The cosine between source direction and right axis: 1 is fully right, -1 fully left. A
    // source on the listener is centred.
    const float side = distance > 0.0f ? std::clamp(dot(relative, rightAxis) / distance, -1.0f, 1.0f) : 0.0f;
    // Only the far channel drops: side 0.5 gives left 0.5 and right 1.
    left = gain * attenuation * std::min(1.0f, 1.0f - side);
    right = gain * attenuation * std::min(1.0f, 1.0f + side);
}

void AudioMixer::mixVoice(AudioVoice& voice, float* accumulator, uint32_t frameCount) const
{
    const uint32_t frames = voice.frameCount;
    if (frames == 0)
        return;
    float left = 0.0f;
    float right = 0.0f;
    voiceGains(voice, left, right);
    // Voice frames per output frame: 22050 Hz into 44100 Hz steps by 0.5.
    const double step = static_cast<double>(voice.format.samplesPerSecond) / outputRate_;
    const bool stereo = voice.format.channels == 2;
    double position = voice.position;
    for (uint32_t i = 0; i < frameCount; ++i) {
        const auto index = static_cast<uint32_t>(position);
        const auto fraction = static_cast<float>(position - index);
        uint32_t next = index + 1;
        const bool pastEnd = next >= frames;
        if (pastEnd)
            next = 0;
        // A one-shot voice fades to silence after its last frame.
        const float nextWeight = pastEnd && !voice.looping ? 0.0f : fraction;
        const float a0 = sampleAt(voice, index, 0);
        const float b0 = sampleAt(voice, next, 0);
        const float l = a0 + (b0 - a0) * nextWeight;
        float r = l;
        if (stereo) {
            const float a1 = sampleAt(voice, index, 1);
            const float b1 = sampleAt(voice, next, 1);
            r = a1 + (b1 - a1) * nextWeight;
        }
        // Tested inside the loop so that the cursor below advances, and one-shots end on time,
        // while inactive.
        if (active_) {
            accumulator[i * 2] += l * left;
            accumulator[i * 2 + 1] += r * right;
        }
        position += step;
        if (position >= frames) {
            if (!voice.looping) {
                voice.playing = false;
                voice.position = 0.0;
                return;
            }
            // A step can pass the whole buffer more than once: position 7.5 of 3 frames becomes
            // 1.5.
            position = std::fmod(position, static_cast<double>(frames));
        }
    }
    voice.position = position;
}

void AudioMixer::mix(int16_t* frames, uint32_t frameCount)
{
    const std::lock_guard lock(mutex_);
    accumulator_.assign(static_cast<size_t>(frameCount) * 2, 0.0f);
    for (const auto& voice : voices_) {
        if (voice->playing)
            mixVoice(*voice, accumulator_.data(), frameCount);
    }
    // Clipping only the final sum lets loud voices cancel: 30000 + 10000 - 20000 stays 20000.
    for (size_t i = 0; i < accumulator_.size(); ++i)
        frames[i] = static_cast<int16_t>(std::lround(std::clamp(accumulator_[i], -32768.0f, 32767.0f)));
}

} // namespace kv::platform
