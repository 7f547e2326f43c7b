// What a waypoint's pose sets on the model it stands for: the name, scale,
// placement, texture set and animation sequences, the random-character
// marks, and the action ranges a re-drawn character keeps; showing, hiding,
// teleporting and the main-character mark.
#include "model/Model.h"

#include "core/log/Logger.h"

namespace kv {

bool Model::rename(const std::string& name, const Model* holder)
{
    if (name == instanceName_)
        return true;
    if (holder && holder != this) {
        logger().error("Model with name [%s] already exist in this scene", name.c_str());
        return false;
    }
    instanceName_ = name.substr(0, MAX_NAME);
    return true;
}

void Model::setScale(const Vector3& scale)
{
    scale_ = scale;
    // The scale enters every world transform: set the pose again so that a
    // real change marks what depends on it.
    (void)setPose(pose_);
    if (controllerSlot_)
        controllerSlot_->call("placement changed");
}

bool Model::placeAt(const PoseMatrix& pose, const CurrentTime&)
{
    flags |= ModelFlag::PVS_PENDING | ModelFlag::PLACEMENT_DIRTY;
    // No physics scene: the model takes the pose itself, and a controller
    // is told where it now stands.
    if (controllerSlot_) {
        // Where it stood before goes along: a controller may carry things
        // with the model (a boat, the camera).
        const PoseMatrix previous = pose_;
        (void)setPose(pose);
        controllerSlot_->placed(previous);
        controllerSlot_->call("reset smoother");
        return true;
    }
    return setPose(pose);
}

bool Model::teleport(const PoseMatrix& pose, const CurrentTime& time)
{
    (void)placeAt(pose, time);
    if (controllerSlot_)
        controllerSlot_->call("after teleport");
    return true;
}

void Model::updateLink(const CurrentTime& time)
{
    if (parentLink.parent == 0) {
        logger().error("Can't update model link [%s]: link not initialized", name().c_str());
        return;
    }
    PoseMatrix followed;
    if (parentLink.evaluate(followed))
        (void)placeAt(followed, time);
}

bool Model::setVisible(bool visible, float)
{
    // The fade time neither delays nor softens the change.
    if (visible != this->visible())
        logger().info("%s object %s", visible ? "Show" : "Hide", name().c_str());
    flags = visible ? flags | ModelFlag::VISIBLE : flags & ~ModelFlag::VISIBLE;
    return applyVisibility();
}

bool Model::applyVisibility()
{
    // Only a model its scene has pushed goes into the render context.
    if (!pushed)
        return true;
    if (active()) {
        if ((flags & ModelFlag::PUSHED) == 0) {
            (void)push();
            flags |= ModelFlag::PVS_PENDING | ModelFlag::LIGHTS_PENDING | ModelFlag::PHYSICS_BONES_PENDING;
        }
        return true;
    }
    if ((flags & ModelFlag::PUSHED) != 0)
        (void)pop(true);
    return true;
}

void Model::setMainCharacter(bool on)
{
    flags = on ? flags | ModelFlag::MAIN_CHARACTER : flags & ~ModelFlag::MAIN_CHARACTER;
    logger().info("Select main character [%s]", name().c_str());
    if (controllerSlot_)
        controllerSlot_->call("reset");
    if (!on)
        return;
    if (walk_distance > 0.0f) {
        walk_distance = -1.0f;
        logger().scriptError("Disable follow mode for object [%s] before set to main character! "
                             "(model.walk_distance = -1;)",
            name().c_str());
    }
    if (controllerSlot_)
        controllerSlot_->stay();
}

void Model::evaluateView(bool seen)
{
    outOfView_ = !seen;
    flagsEx &= ~FLAG2_NEW_RANDOM;
}

void Model::leaveScene()
{
    if ((flags & ModelFlag::PUSHED) != 0)
        (void)pop(false);
    pushed = false;
    flagsEx &= ~FLAG2_NEW_RANDOM;
}

Model::ActionRanges Model::firstActionRanges() const
{
    return actionItems.empty() ? actionSettings().ranges : actionItems[0].ranges;
}

bool Model::setFirstActionRanges(const ActionRanges& ranges)
{
    if (actionItems.empty())
        return false;
    actionItems[0].ranges = ranges;
    return true;
}

} // namespace kv
