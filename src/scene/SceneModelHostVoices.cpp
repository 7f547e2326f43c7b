// A speaking model's voice: a sound of the scene's voice channel, named for
// the model, made and deleted by the scene like any of its sounds (so a
// saved game keeps it), and the game's lip-sync tracks.
#include "scene/SceneModelHost.h"

#include "model/ModelMorph.h"
#include "scene/Scene.h"
#include "scene/SceneHost.h"
#include "scene/SceneSoundHost.h"

namespace kv {

namespace {

constexpr int32_t VOICE_CHANNEL = ModelMorph::VOICE_CHANNEL;

} // namespace

bool SceneModelHost::startVoiceSound(const std::string& name, const std::string& source)
{
    GameObject* const sound = scene_.addSound(name.c_str(), VOICE_CHANNEL, 0, source);
    if (!sound)
        return false;
    if (SceneSoundHost* const sounds = scene_.soundHost())
        (void)sounds->playSound(*sound);
    return true;
}

bool SceneModelHost::hasVoiceSound(const std::string& name) const
{
    return scene_.findSound(VOICE_CHANNEL, name.c_str()) >= 0;
}

bool SceneModelHost::voiceSoundPlaying(const std::string& name) const
{
    const int32_t position = scene_.findSound(VOICE_CHANNEL, name.c_str());
    GameObject* const sound = position >= 0 ? scene_.sound(VOICE_CHANNEL, position) : nullptr;
    const SceneSoundHost* const sounds = scene_.soundHost();
    return sound && sounds && (sounds->soundFlags(*sound) & SceneSoundHost::SOUND_PLAYING) != 0;
}

double SceneModelHost::voiceSoundSeconds(const std::string& name)
{
    const int32_t position = scene_.findSound(VOICE_CHANNEL, name.c_str());
    GameObject* const sound = position >= 0 ? scene_.sound(VOICE_CHANNEL, position) : nullptr;
    SceneSoundHost* const sounds = scene_.soundHost();
    return sound && sounds ? sounds->soundSeconds(*sound) : 0.0;
}

bool SceneModelHost::deleteVoiceSound(const std::string& name)
{
    return scene_.deleteSound(VOICE_CHANNEL, name.c_str());
}

MorphDataManager* SceneModelHost::morphs()
{
    return scene_.host_ ? scene_.host_->morphs() : nullptr;
}

} // namespace kv
