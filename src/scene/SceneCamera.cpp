#include "scene/SceneCamera.h"

#include "core/debug/StandInTrace.h"
#include "core/log/Logger.h"
#include "render/RenderCameraMatrices.h"
#include "scene/SceneEvents.h"

namespace kv {

void SceneCamera::restart(bool full, const CurrentTime&)
{
    traceStandIn(full ? "camera: restart" : "camera: continue");
    ++restarts_;
    playing_.clear();
    cursorObject_.clear();
    if (full)
        effect_ = "none";
}

void SceneCamera::setPose(const PoseMatrix& pose)
{
    placeRenderCamera(camera_, pose);
}

bool SceneCamera::setEffect(const std::string& effect)
{
    if (effect != "none" && effect != "crazy")
        return logger().error("Can't set effect: invalid name: possible names is [%s]", "none, crazy");
    effect_ = effect;
    return true;
}

bool SceneCamera::play(std::vector<CameraCommand> commands)
{
    if (commands.empty())
        return false;
    playing_ = std::move(commands);
    return true;
}

void SceneCamera::update(const std::string& underCursor, SceneEvents* events)
{
    if (underCursor == cursorObject_)
        return;
    const bool wasOver = !cursorObject_.empty();
    cursorObject_ = underCursor;
    if (!events)
        return;
    if (wasOver)
        events->raiseWorldEvent(WORLD_EVENT_ACTION_OUT);
    if (!underCursor.empty())
        events->raiseWorldEvent(WORLD_EVENT_ACTION_OVER);
}

} // namespace kv
