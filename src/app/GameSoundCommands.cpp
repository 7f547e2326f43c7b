// The sound commands the engine's own callers (dialogs, characters, the
// world) reach: they run on the sound core and the current scene's sounds.
#include "app/GameCore.h"
#include "app/GameSceneSounds.h"

#include "core/math/Vector3.h"
#include "sound/SoundCommands.h"
#include "sound/SoundCore.h"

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

Sound* GameCore::loadSound(int32_t channel, const std::string& resourceName, DataStream& in)
{
    return sceneSounds_->loadSound(channel, resourceName, in);
}

} // namespace kv
