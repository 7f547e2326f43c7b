/*
 * Starts and stops effect sounds for the engine by asking the sound core for a global sound and
 * then setting flags on it. The engine lock is held from creation until the last flag is set, so
 * the sound thread's locked pass cannot run in between. The core takes the same lock again inside,
 * so it has to admit nested locking by one thread.
 */
#include "sound/SoundCommands.h"

#include "core/log/Logger.h"
#include "sound/Sound.h"
#include "sound/SoundChannel.h"
#include "sound/SoundCore.h"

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

} // namespace

bool playEffectSound(SoundCore& core, const char* alias, float fade)
{
    const std::lock_guard lock(core.engineLock());
    Sound* sound = core.createSound(nullptr, SOUND_CHANNEL_EFFECT, alias ? alias : "", 0);
    if (!sound)
        return false;
    sound->startBlend(fade, 0.0);
    sound->setFlags(SOUND_RELEASE_AFTER_PLAYING);
    return true;
}

// Finding no sound of that name counts as success, because the core is told that none has to
// exist.
bool stopEffectSounds(SoundCore& core, const char* group)
{
    if (!group)
        return logger().error("Can't stop sound effects: required unique group name");
    const std::lock_guard lock(core.engineLock());
    return core.deleteByName(SOUND_CHANNEL_EFFECT, group, false);
}

bool playPositionalSound(SoundCore& core, const char* name, const platform::AudioVector& position,
                         const char* alias)
{
    const SoundContext& context = core.context();
    // A factor of exactly 0 means the sound could not be heard, so none is created and the call
    // still reports success.
    if (context.softAttenuation &&
        context.attenuation.factor(distanceBetween(position, context.listenerPosition)) == 0.0f)
        return true;
    const std::lock_guard lock(core.engineLock());
    const uint32_t flags = name ? SOUND_CREATE_3D | SOUND_CREATE_ALLOW_SAME_NAME : SOUND_CREATE_3D;
    Sound* sound = core.createSound(name, SOUND_CHANNEL_EFFECT, alias ? alias : "", flags);
    if (!sound)
        return false;
    (void)sound->setPosition(position, false);
    sound->setFlags(SOUND_POSITIONAL);
    if (!context.softAttenuation) {
        // The device does the distance: its rolloff starts at 1.
        sound->setFlags(SOUND_3D);
        platform::Buffer3DParameters& parameters = sound->parameters3D();
        // A minimum distance within 0.5 of 1 is left alone unless other 3D changes are already
        // flagged: 1.3 stays, 1.5 becomes 1.
        if (std::fabs(parameters.minDistance - 1.0f) >= 0.5f || sound->hasFlag(SOUND_OTHER_3D_CHANGED)) {
            parameters.minDistance = 1.0f;
            sound->setFlags(SOUND_OTHER_3D_CHANGED);
        }
    }
    (void)sound->play(true, true);
    return true;
}

} // namespace kv
