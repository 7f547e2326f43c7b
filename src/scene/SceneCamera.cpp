#include "scene/SceneCamera.h"

#include "core/debug/StandInTrace.h"
#include "core/log/Logger.h"
#include "render/pass/RenderCameraMatrices.h"
#include "scene/SceneEvents.h"

namespace kv {

void SceneCamera::restart(bool full, const CurrentTime&)
{
    traceStandIn(full ? "camera: restart" : "camera: continue");
    ++restarts_;
    playing_.clear();
    cursor_ = CursorRecord();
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

void SceneCamera::update(const CursorRecord& underCursor, SceneEvents* events)
{
    const CursorRecord before = cursor_;
    cursor_ = underCursor;
    if (!events)
        return;
    if (underCursor.object != before.object) {
        if (!before.object.empty())
            events->raiseWorldEvent(WORLD_EVENT_ACTION_OUT);
        if (!underCursor.object.empty())
            events->raiseWorldEvent(WORLD_EVENT_ACTION_OVER);
    }
    if (underCursor.layer != before.layer) {
        if (before.layer >= 0)
            events->raiseWorldEvent(WORLD_EVENT_ACTION_LAYER_OUT);
        if (underCursor.layer >= 0)
            events->raiseWorldEvent(WORLD_EVENT_ACTION_LAYER_OVER);
    }
}

} // namespace kv
