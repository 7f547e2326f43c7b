#include "app/GameSoundHost.h"

#include "core/session/SaveGame.h"
#include "core/variables/VariablesCore.h"

namespace kv {

std::string GameSoundHost::currentSceneName() const
{
    return session_.texts.sceneName;
}

ScriptVariable* GameSoundHost::globalVariables()
{
    return variables_.globals().root();
}

bool GameSoundHost::listenerPose(SoundListenerPose&)
{
    // Scenes have no camera to hear from yet: the listener stays where it is.
    return false;
}

} // namespace kv
