/*
 * Holds a scene camera's matrices, effect, command list and last cursor record. A pose goes to the
 * render camera, whose matrices then serve both point transforms and saving. Loading runs through
 * the same record as saving, and each update compares the new cursor record with the kept one to
 * raise the out and over events.
 */
#include "scene/SceneCamera.h"

#include "core/debug/StandInTrace.h"
#include "core/log/Logger.h"
#include "render/pass/RenderCameraMatrices.h"
#include "scene/SceneEvents.h"

namespace kv {

// Either form drops the playing commands and the cursor record; only a full restart also resets
// the effect.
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

Vector3 SceneCamera::toViewSpace(const Vector3& p) const
{
    // The point is a row vector, with the translation in the matrix's fourth row: with identity
    // axes and a fourth row of (0, 0, 5), the point (1, 2, 3) becomes (1, 2, 8).
    const auto& m = camera_.view.m;
    return Vector3{p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + m[3][0],
        p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + m[3][1],
        p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2] + m[3][2]};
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
    // An empty list is refused before the assignment, so the commands already playing stay.
    if (commands.empty())
        return false;
    playing_ = std::move(commands);
    return true;
}

CameraCoreRecord SceneCamera::record() const
{
    CameraCoreRecord saved;
    saved.name = name_;
    saved.pose = camera_.pose;
    // The view matrix is the inverse pose: its axis rows and origin row.
    for (int row = 0; row < 3; ++row)
        saved.viewPose.rotation.row[row] = Vector3{camera_.view.m[row][0], camera_.view.m[row][1], camera_.view.m[row][2]};
    saved.viewPose.origin = Vector3{camera_.view.m[3][0], camera_.view.m[3][1], camera_.view.m[3][2]};
    saved.view = camera_.view;
    saved.world = camera_.viewInverse;
    saved.projection = camera_.projection;
    saved.viewProjection = camera_.viewProjection;
    saved.effect = effect_ == "crazy" ? CameraCoreRecord::EFFECT_CRAZY : CameraCoreRecord::EFFECT_NONE;
    saved.mode = camera_.kind;
    saved.placeVolumes();
    return saved;
}

void SceneCamera::restore(const CameraCoreRecord& saved)
{
    name_ = saved.name;
    camera_.pose = saved.pose;
    camera_.view = saved.view;
    camera_.viewInverse = saved.world;
    camera_.viewProjection = saved.viewProjection;
    effect_ = saved.effect == CameraCoreRecord::EFFECT_CRAZY ? "crazy" : "none";
    camera_.kind = saved.mode;
}

int32_t SceneCamera::read(DataStream& stream)
{
    // Filled from the camera first, so a field the read leaves alone keeps its present value. A
    // negative result leaves the camera unchanged.
    CameraCoreRecord saved = record();
    const int32_t result = saved.read(stream);
    if (result >= 0)
        restore(saved);
    return result;
}

void SceneCamera::update(const CursorRecord& underCursor, SceneEvents* events)
{
    // Copied before the overwrite, since the comparisons below need the former record. The new one
    // is kept even without an event receiver.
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
    // Compared apart from the object, so a layer change within one object still raises events.
    // Going from layer 2 to 5 raises out, then over; from -1 to 5 only over.
    if (underCursor.layer != before.layer) {
        if (before.layer >= 0)
            events->raiseWorldEvent(WORLD_EVENT_ACTION_LAYER_OUT);
        if (underCursor.layer >= 0)
            events->raiseWorldEvent(WORLD_EVENT_ACTION_LAYER_OVER);
    }
}

} // namespace kv
