// A sound's volume and place: the percent scripts give, scaled by distance,
// by the channel and master volumes, into the device's hundredths of a
// decibel; muting when that is silent; the position and 3D record.
#include "sound/Sound.h"

#include "core/log/Logger.h"
#include "sound/SoundContext.h"
#include "sound/SoundHost.h"
#include "sound/SoundSource.h"

#include <cmath>
#include <mutex>

namespace kv {

namespace {

float distanceBetween(const platform::AudioVector& a, const platform::AudioVector& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Hundredths of a decibel: 0 at 100 percent, 10 dB less for every halving.
int32_t hundredthsOf(float percent)
{
    if (percent <= 0.0f)
        return Sound::SILENT_VOLUME;
    // At 50 percent log2 gives -1, so the result is -1000; at 25 percent it is -2000. Very small
    // percents would fall below the silent value and are held there, so they count as silent too.
    const double h = std::trunc(1000.0 * std::log2(static_cast<double>(percent) / 100.0));
    return h < Sound::SILENT_VOLUME ? Sound::SILENT_VOLUME : static_cast<int32_t>(h);
}

} // namespace

// The factor falls with the negative natural logarithm of how far the distance lies between the
// two ends, held between minValue and maxValue. With a range of 10 to 110, a distance of 60 gives
// t = 0.5 and a factor of about 0.69 before the limits.
float SoundAttenuation::factor(float distance) const
{
    // A range that is empty or reversed has no fall-off.
    if (!(maxDistance > minDistance) || !std::isfinite(distance))
        return 1.0f;
    const double t = (static_cast<double>(distance) - minDistance) / (static_cast<double>(maxDistance) - minDistance);
    // At or inside the near end the logarithm has no finite value, so the upper limit is returned
    // before it is taken.
    if (t <= 0.0)
        return maxValue;
    const double value = -std::log(t);
    if (value < minValue)
        return minValue;
    if (value > maxValue)
        return maxValue;
    return static_cast<float>(value);
}

float Sound::attenuation() const
{
    if (!hasFlag(SOUND_ATTENUATED) || !context_.softAttenuation)
        return 1.0f;
    return context_.attenuation.factor(distanceBetween(parameters3D_.position, context_.listenerPosition));
}

bool Sound::setVolume(float percent)
{
    const std::lock_guard lock(context_.engineLock);
    float v = percent * attenuation();
    // The comparison sees the stored volume and not the channel volumes, so a change of those
    // alone ends here unless updateVolume() has put UNSET_VOLUME in place first.
    if (std::fabs(volume_ - v) < 0.001f)
        return true;
    volume_ = v;
    float scale = 1.0f;
    if (context_.volumes) {
        const SoundVolumePair& master = context_.volumes->pairs[SOUND_VOLUME_MASTER];
        // Channels count from 0 and slot 0 is the master, hence the shift by one. A channel
        // outside the table falls back to the master's pair, which keeps the index inside the
        // array.
        const int32_t slot = channel() + 1;
        const SoundVolumePair& own = context_.volumes->pairs[static_cast<size_t>(
            slot > SOUND_VOLUME_MASTER && slot < SOUND_VOLUME_COUNT ? slot : SOUND_VOLUME_MASTER)];
        scale = master.userVolume * own.userVolume * master.scriptFactor * own.scriptFactor;
    }
    v *= scale;
    // Written as a negated range so that a NaN, which fails both comparisons, is refused as well.
    if (!(v >= 0.0f && v <= 100.0f)) {
        // The value is formatted before it reaches the message: the text
        // itself holds a percent sign.
        char shown[32];
        std::snprintf(shown, sizeof(shown), "%g", static_cast<double>(v));
        return logger().error("The sound [%s] volume is invalid (%s) expected in range 0..100%%: Can't set sound "
                              "volume",
                              name_.c_str(), shown);
    }
    const int32_t h = hundredthsOf(v);
    // A sound with this flag skips the muting step here, except when the channel or master volumes
    // bring the scale to zero.
    const bool reappliedByPlay = hasFlag(SOUND_VOLUME_REAPPLIED) && scale != 0.0f;
    if ((hasFlag(SOUND_PLAYING) || hasFlag(SOUND_MUTED)) && !reappliedByPlay)
        muteOrUnmute(h);
    // Tested after muteOrUnmute(), which may have just set or cleared the flag. A muted sound has
    // been disconnected, so there is no device volume to set, and the stored percent is enough.
    if (hasFlag(SOUND_MUTED))
        return true;
    if (!hasFlag(SOUND_CONNECTED) || !thread_)
        return logger().error("Can't set volume for sound [%s]: Not allocated", name_.c_str());
    if (!thread_->buffer().setVolume(h))
        return logger().error("Can't set sound [%s] volume", name_.c_str());
    return true;
}

// Muting disconnects the sound from its playback instance and unmuting connects it again. A level
// that agrees with the current flag changes nothing, so repeated calls are harmless. The caller,
// setVolume(), holds the engine lock.
void Sound::muteOrUnmute(int32_t h)
{
    if (h > SILENT_VOLUME && hasFlag(SOUND_MUTED)) {
        flags_ &= ~SOUND_MUTED;
        if (!hasFlag(SOUND_CONNECTED) && !connect(false, resumeTime_))
            logger().error("Can't unMUTE sound [%s]: Delete this sound object from script", name_.c_str());
        if (hasFlag(SOUND_CONNECTED) && thread_) {
            // An unmuted sound starts again from its beginning.
            SoundBuffer& buffer = thread_->buffer();
            if (hasFlag(SOUND_PLAYING) && !buffer.isPlaying()) {
                const bool ready = buffer.allocated() || thread_->allocate();
                if (!ready || !buffer.play(hasFlag(SOUND_LOOP)))
                    logger().error("Can't play unMUTED sound [%s]", name_.c_str());
            }
        } else {
            logger().error("Can't play unMUTED sound buffer [%s]: not allocated", name_.c_str());
        }
    } else if (h == SILENT_VOLUME && !hasFlag(SOUND_MUTED)) {
        // Read before disconnect() below, and handed to connect() when the sound is unmuted.
        resumeTime_ = thread_ ? thread_->buffer().streamTime() : 0.0;
        if (!hasFlag(SOUND_CONNECTED)) {
            logger().error("The sound [%s] is not allocated. Can't MUTE", name_.c_str());
        } else if (!hasFlag(SOUND_PLAYING)) {
            logger().error("The sound [%s] is not played. Can't MUTE", name_.c_str());
        } else {
            if (!disconnect())
                logger().error("Can't MUTE sound [%s]", name_.c_str());
            flags_ |= SOUND_MUTED;
        }
    }
}

// Applies the stored volume again after the channel or master volumes change. The engine lock is
// taken here and once more in setVolume(), which works because it is recursive.
bool Sound::updateVolume()
{
    if (!hasFlag(SOUND_PLAYING))
        return true;
    const std::lock_guard lock(context_.engineLock);
    const float remembered = volume_;
    // Never equal to a volume, so the setting is applied again.
    volume_ = UNSET_VOLUME;
    // The stored volume is already scaled by distance; it is not scaled twice.
    const float factor = attenuation();
    // Dividing by the factor cancels the multiplication in setVolume(): a stored 40 at a factor of
    // 0.5 goes in as 80 and comes out as 40. A factor of zero cannot be divided by, and the
    // product is zero whatever is passed.
    const bool result = setVolume(factor > 0.0f ? remembered / factor : remembered);
    // Puts the exact value back, so rounding does not build up over repeated calls and the unset
    // mark does not outlive a failure.
    volume_ = remembered;
    return result;
}

// The result tells whether the record changed, not whether something failed. A move shorter than
// MIN_MOVE is dropped unless a change is already waiting to be applied. The device hears of the
// position through apply3D().
bool Sound::setPosition(const platform::AudioVector& position, bool immediate)
{
    if (!immediate)
        flags_ |= SOUND_PLACED;
    if (distanceBetween(position, parameters3D_.position) < MIN_MOVE && !hasFlag(SOUND_POSITION_CHANGED))
        return false;
    parameters3D_.position = position;
    flags_ |= SOUND_POSITION_CHANGED;
    return true;
}

// The change flags are cleared only once the record has been handed to the buffer, so a change
// made while the sound is disconnected waits for a later call.
void Sound::apply3D(bool immediate)
{
    if (!hasFlag(SOUND_CONNECTED) || !thread_ || !thread_->buffer().is3D())
        return;
    if (!hasFlag(SOUND_PLACED) && !hasFlag(SOUND_POSITIONAL))
        return;
    (void)thread_->buffer().set3D(parameters3D_, immediate);
    flags_ &= ~(SOUND_POSITION_CHANGED | SOUND_OTHER_3D_CHANGED);
}

// Goes through setPosition() with immediate false, which marks the sound as placed, so that
// apply3D() acts even on a sound that is not flagged positional.
bool Sound::teleportToWaypoint(const char* waypoint)
{
    if (!waypoint || !*waypoint)
        return logger().scriptError("Fail teleport sound to empty destination: [%s]->NULL", name_.c_str());
    platform::AudioVector position;
    if (!context_.host || !context_.host->findWaypoint(waypoint, position)) {
        return logger().error("Required waypoint with name [%s] to execute TELEPORT for Sound object [%s]", waypoint,
                               name_.c_str());
    }
    (void)setPosition(position, false);
    return true;
}

} // namespace kv
