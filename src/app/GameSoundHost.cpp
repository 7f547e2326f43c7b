/*
 * Answers the sound code's questions from game state that it borrows and does not own. The camera,
 * the waypoint lookup and the scripts are optional: the calls that need them test for them first,
 * and without them answer false or do nothing. The pose and position outputs are written only
 * after a successful lookup, so a caller must test the result before reading them.
 */
#include "app/GameSoundHost.h"

#include "core/math/PoseMatrix.h"
#include "core/script/ScriptContext.h"
#include "core/script/ScriptEngine.h"
#include "core/session/SaveGame.h"
#include "core/variables/VariablesCore.h"
#include "render/pass/RenderScene.h"

namespace kv {

std::string GameSoundHost::currentSceneName() const
{
    return session_.texts.sceneName;
}

ScriptVariable* GameSoundHost::globalVariables()
{
    return variables_.globals().root();
}

bool GameSoundHost::listenerPose(SoundListenerPose& pose)
{
    const RenderCamera* camera = camera_ ? camera_() : nullptr;
    if (!camera)
        return false;
    const auto audio = [](const Vector3& v) { return platform::AudioVector {v.x, v.y, v.z}; };
    pose.origin = audio(camera->pose.origin);
    // The second and third rotation rows are passed on as axes; the first is not.
    pose.secondAxis = audio(camera->pose.rotation.row[1]);
    pose.thirdAxis = audio(camera->pose.rotation.row[2]);
    return true;
}

bool GameSoundHost::findWaypoint(const std::string& name, platform::AudioVector& position)
{
    const PoseMatrix* waypoint = waypoints_ ? waypoints_(name.c_str()) : nullptr;
    if (!waypoint)
        return false;
    position = {waypoint->origin.x, waypoint->origin.y, waypoint->origin.z};
    return true;
}

bool GameSoundHost::scriptEventsBlocked() const
{
    return scripts_ && scripts_->eventsBlocked();
}

void GameSoundHost::setScriptEventsBlocked(bool blocked)
{
    if (scripts_)
        scripts_->setEventsBlocked(blocked);
}

void GameSoundHost::dispatchScriptEvents()
{
    if (scripts_)
        scripts_->engine().dispatchEvents();
}

} // namespace kv
