#include "sound/Sound.h"

#include "core/log/Logger.h"
#include "sound/SoundChannel.h"
#include "sound/SoundContext.h"
#include "sound/SoundSource.h"

#include <cstdio>
#include <mutex>

namespace kv {

Sound::Sound(SoundContext& context, SoundSource& source, const std::string& name, bool loop, bool want3D)
    : context_(context), source_(source), name_(name.substr(0, MAX_NAME))
{
    if (loop)
        flags_ |= SOUND_LOOP;
    if (want3D)
        flags_ |= SOUND_3D | SOUND_ATTENUATED;
    // Soft attenuation scales the volume itself, so the device's own distance
    // rolloff starts out of reach.
    parameters3D_.minDistance = context.softAttenuation ? 1'000'000'000.0f : 1.0f;
    parameters3D_.maxDistance = 1'000'000'000.0f;
}

Sound::~Sound()
{
    (void)release();
}

int32_t Sound::channel() const
{
    return source_.channel();
}

void Sound::makeAutoName()
{
    const SoundChannelInfo* info = soundChannelInfo(channel());
    char text[64];
    std::snprintf(text, sizeof(text), "AUTO-%s-%08X", info ? info->name : "",
                  static_cast<unsigned>(reinterpret_cast<uintptr_t>(this)));
    name_ = text;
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

bool Sound::stop(bool)
{
    const std::lock_guard lock(context_.engineLock);
    if (!hasFlag(SOUND_CONNECTED) && !hasFlag(SOUND_MUTED))
        return false;
    if (!hasFlag(SOUND_PLAYING))
        return logger().error("The sound [%s] is not played. Can't stop", name_.c_str());
    if (hasFlag(SOUND_CONNECTED) && !disconnect())
        return logger().error("Can't stop sound [%s]", name_.c_str());
    flags_ &= ~(SOUND_PLAYING | SOUND_MUTED);
    return true;
}

} // namespace kv
