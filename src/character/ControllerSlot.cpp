/*
 * Adapts a ModelController to the slot interface its model calls. Constructing the slot takes
 * ownership of the controller and publishes it in the model; destroying the slot withdraws it.
 * Named roles arrive through call and are matched to controller operations, while the other
 * overrides forward directly. The time of the latest update is kept in the slot, because placement
 * changes and smoother resets need a time but are not given one.
 */
#include "character/ControllerSlot.h"

#include "character/ModelController.h"
#include "core/math/Quaternion.h"
#include "model/Model.h"

namespace kv {

namespace {

// The trailing space is part of the prefix: "go2trajectory gate" leaves "gate" as the waypoint,
// and the word without a space matches no role.
constexpr const char* TRAJECTORY_ROLE = "go2trajectory ";

} // namespace

// The controller must not be null. The base class is initialised before the members, so its
// arguments read the controller before std::move empties the parameter.
ControllerSlot::ControllerSlot(std::unique_ptr<ModelController> controller, const CurrentTime& now)
    : ModelControllerSlot(controller->controllerType(), &controller->model()), controller_(std::move(controller)),
      time_(now)
{
    controller_->model().controller = controller_.get();
}

ControllerSlot::~ControllerSlot()
{
    Model& model = controller_->model();
    // Cleared only while it still points to this slot's controller. If a newer slot has already
    // registered its own, destroying the old one must leave that registration in place. The model
    // must still exist at this point.
    if (model.controller == controller_.get())
        model.controller = nullptr;
}

ModelController* ControllerSlot::of(ModelControllerSlot* slot)
{
    // The cast gives null both for a null slot and for a slot of another class, so callers need no
    // separate check.
    auto* held = dynamic_cast<ControllerSlot*>(slot);
    return held ? &held->controller() : nullptr;
}

void ControllerSlot::call(std::string role)
{
    Model& model = controller_->model();
    // Roles are compared by exact text, apart from the trajectory role, which carries its waypoint
    // after the prefix. A role that matches nothing is ignored without a message.
    if (role == "reset") {
        controller_->reset();
    } else if (role == "disable") {
        controller_->disable();
    } else if (role == "after teleport") {
        controller_->stopWalking();
    } else if (role == "reset smoother") {
        // The smoother restarts from the model's world position at the last known game time, so
        // the role is only as current as the latest updateAt.
        PoseMatrix world;
        (void)model.getWorldPose(world);
        controller_->positionSmoother().reset(world.origin, time_.game.time);
    } else if (role == "placement changed") {
        (void)controller_->eyeHeight(true);
    } else if (role == "push") {
        (void)controller_->push();
    } else if (role == "pop") {
        (void)controller_->pop();
    } else if (role == "apply root motion") {
        const BoneTransform& motion = model.animation.rootMotion;
        controller_->applyRootMotion(motion.translation, motion.rotation);
    } else if (role.rfind(TRAJECTORY_ROLE, 0) == 0) {
        (void)controller_->go2trajectory(role.substr(std::char_traits<char>::length(TRAJECTORY_ROLE)), true);
    }
    // "smooth position": the body the smoother follows never moves on its
    // own (there is no physics scene), so nothing is smoothed.
}

void ControllerSlot::placed(const PoseMatrix& previous)
{
    // The model already has its new pose when this is called; the old one comes in as the
    // argument, so the controller receives both.
    controller_->setPose(controller_->model().ownPose(), previous, time_);
}

void ControllerSlot::updateAt(const CurrentTime& time)
{
    // Stored before the update runs, so a role or placement call made while the controller updates
    // already sees this frame's time.
    time_ = time;
    (void)controller_->update(time);
}

bool ControllerSlot::releaseRequested() const
{
    return controller_->releaseRequested();
}

bool ControllerSlot::isMoving() const
{
    return controller_->isMoving();
}

bool ControllerSlot::isRun() const
{
    return controller_->isRun();
}

bool ControllerSlot::eyeGet(PoseMatrix& pose)
{
    return controller_->eyeGet(pose);
}

bool ControllerSlot::follow2model(const std::string& target, float speed, float distance)
{
    return controller_->follow2model(target, speed, distance);
}

bool ControllerSlot::stay()
{
    return controller_->stay();
}

bool ControllerSlot::go2waypoint(const std::string& waypoint)
{
    return controller_->go2waypoint(waypoint, false);
}

void ControllerSlot::release()
{
    controller_->stop();
}

void ControllerSlot::setRulesKey(std::string key)
{
    controller_->setAnimRulesMap(key);
}

bool ControllerSlot::actionEvent(const std::string& value)
{
    return controller_->actionDone(value);
}

std::string ControllerSlot::getState(const std::string& attribute) const
{
    return controller_->getState(attribute);
}

int32_t ControllerSlot::write(DataStream& out) const
{
    return controller_->write(out);
}

int32_t ControllerSlot::read(DataStream& in)
{
    return controller_->read(in);
}

} // namespace kv
