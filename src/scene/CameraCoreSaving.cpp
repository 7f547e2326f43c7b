// The camera's saved record.
#include "scene/CameraCore.h"

namespace kv {

// Takes a snapshot by value, including the projection and frustum that `restore` does not take
// back.
CameraCoreRecord CameraCore::record() const
{
    CameraCoreRecord saved;
    saved.name = name_;
    saved.viewPose = viewPose_;
    saved.pose = pose_;
    saved.view = render_.view;
    saved.world = render_.viewInverse;
    saved.projection = render_.projection;
    saved.viewProjection = render_.viewProjection;
    saved.effect = effect_;
    saved.nearBox = nearBox_;
    saved.sphere = sphere_;
    saved.frustum = frustum_;
    saved.spot = spot_;
    saved.shownSpot = shownSpot_;
    saved.sphereRadius = sphereRadius_;
    saved.nearBoxLength = nearBoxLength_;
    saved.nearBoxWidth = nearBoxWidth_;
    saved.blender = blender_.record();
    saved.autoCamera = autoCamera_.record();
    saved.pvs = pvs_;
    saved.mode = mode_;
    saved.lastKind = lastKind_;
    return saved;
}

// The camera keeps its own projection and frustum here. The next `setPose` multiplies the view by
// the projection again, which replaces the stored view projection.
void CameraCore::restore(const CameraCoreRecord& saved)
{
    name_ = saved.name.substr(0, NAME_CAPACITY);
    viewPose_ = saved.viewPose;
    pose_ = saved.pose;
    // The record has no separate render pose; it equals `pose_`, as `setPose` leaves it.
    render_.pose = saved.pose;
    render_.view = saved.view;
    render_.viewInverse = saved.world;
    render_.viewProjection = saved.viewProjection;
    effect_ = saved.effect;
    nearBox_ = saved.nearBox;
    sphere_ = saved.sphere;
    spot_ = saved.spot;
    shownSpot_ = saved.shownSpot;
    sphereRadius_ = saved.sphereRadius;
    nearBoxLength_ = saved.nearBoxLength;
    nearBoxWidth_ = saved.nearBoxWidth;
    blender_.restore(saved.blender);
    autoCamera_.restore(saved.autoCamera);
    pvs_ = saved.pvs;
    // A loaded camera has jumped: its focus starts over from where it stands.
    focus_.restart();
    mode_ = saved.mode;
    // `syncMode` compares this with the kind the game camera mode gives: when they match, the
    // restored `mode_` stays in force, otherwise the mode is chosen anew.
    lastKind_ = saved.lastKind;
    render_.kind = mode_;
}

int32_t CameraCore::write(DataStream& stream) const
{
    return record().write(stream);
}

int32_t CameraCore::read(DataStream& stream)
{
    CameraCoreRecord saved = record();
    const int32_t result = saved.read(stream);
    // A negative result skips the restore, so a failed read leaves the camera as it was.
    if (result >= 0)
        restore(saved);
    return result;
}

} // namespace kv
