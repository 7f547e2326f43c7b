// The sound commands the engine's own callers (dialogs, characters, the
// world) reach: they run on the sound core and the current scene's sounds.
#include "app/GameCommands.h"
#include "app/GameSceneSounds.h"

#include "core/log/Logger.h"
#include "core/math/Vector3.h"
#include "sound/Sound.h"
#include "sound/SoundCommands.h"
#include "sound/SoundCore.h"

#include <mutex>

namespace kv {

bool GameCommands::playEffectSound(const char* alias, float fade)
{
    return kv::playEffectSound(cores_.sound, alias, fade);
}

bool GameCommands::stopEffectSounds(const char* group)
{
    return kv::stopEffectSounds(cores_.sound, group);
}

bool GameCommands::playPositionalSound(const char* name, const Vector3& position, const char* alias)
{
    return kv::playPositionalSound(cores_.sound, name, {position.x, position.y, position.z}, alias);
}

bool GameCommands::scene_playSound(const char* name, const char* alias, int32_t channel)
{
    return cores_.sceneSounds.scene_playSound(name ? name : "", alias ? alias : "", channel);
}

int32_t GameCommands::scene_soundCount(int32_t channel)
{
    return cores_.sceneSounds.scene_soundCount(channel);
}

bool GameCommands::teleportSound(Sound& sound, const char* waypoint)
{
    const std::lock_guard lock(cores_.sound.engineLock());
    return sound.teleportToWaypoint(waypoint);
}

} // namespace kv
