// A sound's frame: its fade envelope starts it when the weight rises, sets
// its volume by the weight, and ends it; sounds whose buffer ended stop, and
// sounds that were playing when the game was saved start again.
#include "sound/Sound.h"

#include "core/log/Logger.h"
#include "core/time/CurrentTime.h"
#include "sound/SoundChannel.h"
#include "sound/SoundContext.h"
#include "sound/SoundSource.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace kv {

namespace {

// Inside the rising ramp: past the start, before its end and before a
// fade-out takes over.
bool envelopeFadingIn(const BlenderHeader& blend)
{
    if (!blend.running || blend.start < 0.0 || blend.fadeIn.rate <= 0.0 || blend.time < blend.start)
        return false;
    if (blend.finish >= 0.0 && blend.time >= blend.finish)
        return false;
    return (blend.time - blend.start) * blend.fadeIn.rate < 1.0;
}

} // namespace

void Sound::startBlend(double fadeIn, double start)
{
    SoundEnvelope& blend = script_->blend;
    if (blend.enabled())
        return;
    (void)blend.setStart(start, fadeIn);
    if (!hasFlag(SOUND_LOOP)) {
        blend.finish = duration() + start + 0.2;
        blend.fadeOut.rate = BlenderFade::INSTANT_RATE;
    }
    blend.running = true;
    blend.time = 0.0;
    blend.weight = 0.0f;
}

void Sound::fadeOut(double seconds)
{
    SoundEnvelope& blend = script_->blend;
    if (seconds == 0.0) {
        blend.stop();
        return;
    }
    // An instant fade-out (a negative rate) adds no time to the finish.
    const double fadeOutTime = blend.fadeOut.rate > 0.0 ? 1.0 / blend.fadeOut.rate : 0.0;
    double remaining = blend.finish >= 0.0 ? blend.finish - blend.time + fadeOutTime : blend.start - blend.time;
    if (remaining < 0.0)
        remaining = 0.0;
    if (blend.finish > 0.0 && remaining <= seconds)
        return;
    blend.low = 0.0f;
    (void)blend.setFinish(0.0, seconds);
}

bool Sound::update(const CurrentTime&, int32_t)
{
    if (hasFlag(SOUND_DELETE_PENDING) || parentLink.parent == 0)
        return true;
    PoseMatrix followed;
    if (parentLink.evaluate(followed))
        (void)setPosition(platform::AudioVector{followed.origin.x, followed.origin.y, followed.origin.z}, false);
    return true;
}

bool Sound::simulate(const CurrentTime& time, int32_t mode)
{
    if (hasFlag(SOUND_DELETE_PENDING))
        return true;
    if (hasFlag(SOUND_AUTORELEASE) && !hasFlag(SOUND_PLAYING)) {
        flags_ &= ~SOUND_AUTORELEASE;
        flags_ |= SOUND_DELETE_PENDING;
        (void)release();
        return true;
    }
    const bool force = (mode & SOUND_SIMULATE_FORCE_ALLOCATION) != 0;
    const std::lock_guard lock(context_.engineLock);
    SoundEnvelope& blend = script_->blend;
    if (!blend.running && !hasFlag(SOUND_PLAYING))
        return true;

    if (hasFlag(SOUND_PLAYING)) {
        if (hasFlag(SOUND_3D))
            apply3D(true);
        if (hasFlag(SOUND_CONNECTED) && thread_ && !thread_->buffer().isPlaying()) {
            (void)stop(true);
            return true;
        }
        if (hasFlag(SOUND_RESTORE)) {
            flags_ &= ~SOUND_PLAYING;
            if (!play(force, false))
                return logger().error("Can't restore sound [%s]", name_.c_str());
        }
    }

    // The first sub-step of a frame (or a frame not cut) starts the count of
    // what the fade took of it; the later ones go on with it (their time and
    // what remains add up to the frame's end, give or take rounding).
    constexpr double SAME_FRAME_END = 1e-6;
    const TimeChannel& game = time.game;
    const double frameEnd = game.time + game.remaining;
    if (!(fadeFrameContinues_ && std::abs(frameEnd - fadeFrameEnd_) <= SAME_FRAME_END)) {
        fadeFrameLength_ = game.delta + game.remaining;
        fadeFrameTaken_ = 0.0;
    }
    fadeFrameEnd_ = frameEnd;
    fadeFrameContinues_ = game.remaining > 0.0;

    // A long frame (the first ones after a restore draw the restored scene
    // for the first time) neither skips the start of a sound that waits for
    // its envelope nor takes a sound that has just started, still too quiet
    // to hear, to its full level at once: the volume changes once a frame.
    CurrentTime step = time;
    const bool waiting = blend.running && blend.weight == 0.0f && !hasFlag(SOUND_PLAYING);
    const bool fading = hasFlag(SOUND_PLAYING) && envelopeFadingIn(blend);
    if ((waiting || fading) && fadeFrameLength_ > LONG_WAIT_DELTA) {
        const double share = waiting ? SHORT_WAIT_DELTA : LONG_WAIT_DELTA;
        const double allowed = std::min(std::max(share - fadeFrameTaken_, 0.0), step.game.delta);
        step.game.delta = allowed;
        step.world.delta = allowed;
        step.real.delta = allowed;
    }
    fadeFrameTaken_ += step.game.delta;
    const float before = blend.weight;
    if (!blend.update(step.game))
        return logger().error("Scene sound [%s] can't be updated: blender not initialized", name_.c_str());

    if (!blend.running) {
        if (!hasFlag(SOUND_PLAYING))
            return true;
        const int32_t own = channel();
        const bool envelopeOnly = own == SOUND_CHANNEL_AMBIENT || own == SOUND_CHANNEL_MUSIC;
        const bool ended = !thread_ || thread_->buffer().loopRequested() || !thread_->buffer().isPlaying();
        if (envelopeOnly || ended)
            (void)stop(true);
        return true;
    }
    if (blend.weight == 0.0f)
        return true;
    const bool restoring = hasFlag(SOUND_RESTORE);
    if ((blend.weight != before || restoring) && (hasFlag(SOUND_CONNECTED) || hasFlag(SOUND_MUTED)))
        (void)setVolume(blend.weight * 100.0f);
    else if (blend.weight != before && !hasFlag(SOUND_PLAYING))
        // The play below applies it: a fade-in starts at its weight, not at
        // the volume the sound had before.
        volume_ = blend.weight * 100.0f * attenuation();
    if (!hasFlag(SOUND_MUTED) && !(hasFlag(SOUND_PLAYING) && hasFlag(SOUND_CONNECTED))) {
        if (!play(force, false))
            blend.stop();
        else
            blend.restart();
    }
    return true;
}

} // namespace kv
