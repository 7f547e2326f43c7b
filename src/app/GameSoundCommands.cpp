// The sound commands the engine's own callers (dialogs, characters, the
// world) reach: they run on the sound core and the current scene's sounds;
// and the loading factory of saved scene sounds.
#include "app/GameCore.h"
#include "app/GameSceneSounds.h"

#include "core/log/Logger.h"
#include "core/math/Vector3.h"
#include "scene/ObjectRepository.h"
#include "sound/Sound.h"
#include "sound/SoundCommands.h"
#include "sound/SoundCore.h"

#include <mutex>

namespace kv {

bool GameCore::playEffectSound(const char* alias, float fade)
{
    return kv::playEffectSound(*sound_, alias, fade);
}

bool GameCore::stopEffectSounds(const char* group)
{
    return kv::stopEffectSounds(*sound_, group);
}

bool GameCore::playPositionalSound(const char* name, const Vector3& position, const char* alias)
{
    return kv::playPositionalSound(*sound_, name, {position.x, position.y, position.z}, alias);
}

bool GameCore::scene_playSound(const char* name, const char* alias, int32_t channel)
{
    return sceneSounds_->scene_playSound(name ? name : "", alias ? alias : "", channel);
}

int32_t GameCore::scene_soundCount(int32_t channel)
{
    return sceneSounds_->scene_soundCount(channel);
}

Sound* GameCore::loadSound(const std::string& name, int32_t subtype, int32_t sceneIndex, int32_t link)
{
    if (!objects_->scene(sceneIndex)) {
        logger().error("Can't find parent scene for sound [%s]", name.c_str());
        return nullptr;
    }
    return sceneSounds_->loadSound(subtype, name, sceneIndex, link);
}

bool GameCore::teleportSound(Sound& sound, const char* waypoint)
{
    const std::lock_guard lock(sound_->engineLock());
    return sound.teleportToWaypoint(waypoint);
}

} // namespace kv
