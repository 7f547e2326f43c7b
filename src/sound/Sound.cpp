/*
 * Takes one playable instance of a sound source through its states, kept as bits in flags_. push()
 * registers it with the source, connect() acquires a SoundThread from the source, play() starts
 * that thread's buffer, and stop() hands the thread back; pop() and release() undo what is left.
 * Lookups by id go through a table of live sounds. Nested calls take the same engine lock again,
 * as when play() calls connect(), so it must be a lock its holder may take twice.
 */
#include "sound/Sound.h"

#include "core/log/Logger.h"
#include "sound/SoundChannel.h"
#include "sound/SoundContext.h"
#include "sound/SoundEventCaller.h"
#include "sound/SoundSource.h"

#include <cstdio>
#include <mutex>
#include <unordered_map>

namespace kv {

namespace {

// Sounds live on the main thread only.
std::unordered_map<uint64_t, Sound*>& liveSounds()
{
    static std::unordered_map<uint64_t, Sound*> sounds;
    return sounds;
}

// Counts up and is not reset, so an id is not given to a second sound, and 0 is not the id of a
// live one.
uint64_t nextSoundId = 1;

} // namespace

Sound::Sound(SoundContext& context, SoundSource& source, const std::string& name, bool loop, bool want3D)
    : GameObject(source.resourceName()), context_(context), source_(source), id_(nextSoundId++),
      name_(name.substr(0, MAX_NAME))
{
    if (loop)
        flags_ |= SOUND_LOOP;
    if (want3D)
        flags_ |= SOUND_3D | SOUND_ATTENUATED;
    // Soft attenuation scales the volume itself, so the device's own distance
    // rolloff starts out of reach.
    parameters3D_.minDistance = context.softAttenuation ? 1'000'000'000.0f : 1.0f;
    parameters3D_.maxDistance = 1'000'000'000.0f;
    script_ = std::make_unique<SoundScript>(*this, id_);
    liveSounds()[id_] = this;
}

Sound::~Sound()
{
    // Out of the table first, so a lookup by id made during release() no longer finds a sound that
    // is half gone.
    liveSounds().erase(id_);
    (void)release();
}

Sound* Sound::byId(uint64_t id)
{
    const auto found = liveSounds().find(id);
    return found == liveSounds().end() ? nullptr : found->second;
}

int32_t Sound::channel() const
{
    return source_.channel();
}

void Sound::makeAutoName()
{
    const SoundChannelInfo* info = soundChannelInfo(channel());
    char text[64];
    // The number is the low 32 bits of this object's address in hexadecimal: an address ending in
    // 01A2B3C4 gives a name ending in -01A2B3C4.
    std::snprintf(text, sizeof(text), "AUTO-%s-%08X", info ? info->name : "",
                  static_cast<unsigned>(reinterpret_cast<uintptr_t>(this)));
    name_ = text;
}

double Sound::duration()
{
    return source_.duration();
}

bool Sound::push()
{
    if (hasFlag(SOUND_REGISTERED))
        return logger().error("Sound [%s] already registered: Cant push twice", name_.c_str());
    const bool result = source_.pushInstance(this);
    if (result)
        flags_ |= SOUND_REGISTERED;
    return result;
}

bool Sound::pop()
{
    // A playback still held is handed back before the source forgets the instance.
    if (hasFlag(SOUND_CONNECTED))
        (void)disconnect();
    if (!hasFlag(SOUND_REGISTERED))
        return logger().error("Sound [%s] not registered: Can't pop", name_.c_str());
    const bool result = source_.popInstance(this);
    if (result)
        flags_ &= ~(SOUND_CONNECTED | SOUND_REGISTERED);
    return result;
}

bool Sound::release()
{
    const std::lock_guard lock(context_.engineLock);
    if (hasFlag(SOUND_CONNECTED)) {
        logger().systemError("Sound Release: The sound instance [%s] is allocated. Deallocate before releasing",
                             name_.c_str());
        (void)disconnect();
    }
    if (hasFlag(SOUND_REGISTERED))
        (void)pop();
    return true;
}

bool Sound::connect(bool forceAllocation, double)
{
    if (hasFlag(SOUND_CONNECTED))
        return logger().error("Sound [%s] already connected: Try to connect twice", name_.c_str());
    const std::lock_guard lock(context_.engineLock);
    SoundThread* thread = source_.acquireThread(hasFlag(SOUND_3D), forceAllocation);
    if (!thread)
        return logger().error("Can't connect sound [%s]", name_.c_str());
    thread_ = thread;
    flags_ |= SOUND_CONNECTED;
    return true;
}

bool Sound::disconnect()
{
    if (!hasFlag(SOUND_CONNECTED))
        return logger().error("Sound [%s] not connected: Try to disconnect", name_.c_str());
    const std::lock_guard lock(context_.engineLock);
    (void)source_.releaseThread(thread_);
    thread_ = nullptr;
    // The 3D flag stays: a 3D sound that reconnects is still 3D.
    flags_ &= ~SOUND_CONNECTED;
    return true;
}

void Sound::callEvent(int32_t event)
{
    // A copy: the handler may not change the slot, but it may delete others.
    const std::string handler = script_->getEvent(event);
    if (handler.empty() || !context_.events)
        return;
    // Marks the time in which the handler runs; script calls made there can come back into this
    // object.
    flags_ |= SOUND_IN_EVENT;
    (void)context_.events->callHandler(handler.c_str(), *this);
    flags_ &= ~SOUND_IN_EVENT;
}

bool Sound::play(bool forceAllocation, bool autorelease)
{
    if (hasFlag(SOUND_AUTORELEASE))
        return logger().error("Can't play sound [%s]: This sound in AUTORELEASE mode", name_.c_str());
    const std::lock_guard lock(context_.engineLock);
    if (autorelease)
        flags_ |= SOUND_RELEASE_AFTER_PLAYING;
    // From this play on, SOUND_AUTORELEASE makes the check at the top refuse another one.
    if (hasFlag(SOUND_RELEASE_AFTER_PLAYING))
        flags_ |= SOUND_AUTORELEASE;
    flags_ &= ~SOUND_RESTORE;
    if (!hasFlag(SOUND_CONNECTED) && !connect(forceAllocation, 0.0))
        return logger().error("Can't play sound [%s]: Delete this sound object from script", name_.c_str());
    // Playing again starts from the beginning.
    if (hasFlag(SOUND_PLAYING) && thread_ && thread_->buffer().isPlaying())
        (void)thread_->buffer().stop();
    if (!hasFlag(SOUND_CONNECTED))
        return logger().error("Can't play sound buffer [%s]: not allocated", name_.c_str());
    // Set before onPlay is called, so that a stop() from the handler finds a playing sound and
    // takes effect.
    flags_ |= SOUND_PLAYING;
    flags_ &= ~SOUND_MUTED;
    callEvent(S_EVENT_ON_PLAY);

    flags_ |= SOUND_VOLUME_REAPPLIED;
    (void)updateVolume();
    flags_ &= ~SOUND_VOLUME_REAPPLIED;

    // Tested again because the onPlay handler may have called stop(), which gives the thread back
    // and leaves thread_ null.
    if (hasFlag(SOUND_CONNECTED) && thread_) {
        if (hasFlag(SOUND_3D))
            apply3D(true);
        // A buffer that was made without preallocation gets its memory here.
        if (!thread_->buffer().allocated() && !thread_->allocate())
            return logger().error("Can't play sound [%s]", name_.c_str());
        // A buffer already playing is not started again, so the stop further up is what makes a
        // replay begin anew.
        if (!thread_->buffer().isPlaying() && !thread_->buffer().play(hasFlag(SOUND_LOOP)))
            return logger().error("Can't play sound [%s]", name_.c_str());
    }
    return true;
}

bool Sound::stop(bool notify)
{
    const std::lock_guard lock(context_.engineLock);
    // A sound its scene popped while it played has no playback left but
    // still plays for the scripts: it stops, and its stop is heard.
    if (!hasFlag(SOUND_CONNECTED) && !hasFlag(SOUND_MUTED) && !hasFlag(SOUND_PLAYING))
        return false;
    // Connected or muted but not playing is reported as an error, while a sound with none of the
    // three states just gives false.
    if (!hasFlag(SOUND_PLAYING))
        return logger().error("The sound [%s] is not played. Can't stop", name_.c_str());
    if (hasFlag(SOUND_CONNECTED) && !disconnect())
        return logger().error("Can't stop sound [%s]", name_.c_str());
    // Cleared before onStop is called: the handler meets a stopped sound, and a stop() from inside
    // it returns false at the first check instead of calling onStop again.
    flags_ &= ~(SOUND_PLAYING | SOUND_MUTED);
    if (notify)
        callEvent(S_EVENT_ON_STOP);
    fadeOut(0.0);
    return true;
}

} // namespace kv
