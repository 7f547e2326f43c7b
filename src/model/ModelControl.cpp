// What moves a model besides its own pose: the physics model attached to it
// (the game has no physics scene) and its controller.
#include "model/Model.h"

#include "core/log/Logger.h"
#include "model/ModelControllerFactory.h"

namespace kv {

bool Model::attachPhysics(const char*)
{
    if (physicsLink != 0)
        return logger().error("Can't attach physics model to object [%s]: release previous model first",
            name().c_str());
    // An error line, yet the model is made: it simply goes without physics.
    logger().error("Cant attach physics: Physics Scene not defined in object [%s]", name().c_str());
    return true;
}

void Model::removePhysics()
{
    flags &= ~(ModelFlag::ROOT_SKELETON | ModelFlag::PHYSICS_DRIVEN);
    physicsLink = 0;
    flagsEx &= ~ModelFlagEx::PHYSICS_BOUNDS;
}

void Model::setController(ModelControllerType type)
{
    releaseController();
    controllerSlot_ = createModelController(type, *this);
    if (controllerSlot_)
        flags |= ModelFlag::HAS_CONTROLLER;
}

void Model::releaseController()
{
    if (controllerSlot_)
        controllerSlot_->release();
    controllerSlot_.reset();
    flags &= ~ModelFlag::HAS_CONTROLLER;
}

bool Model::setDirectControlTarget(const std::string& target, bool direct)
{
    if (!controllerSlot_ || controllerSlot_->type() != ModelControllerType::Character)
        return false;
    if (!direct) {
        (void)controllerSlot_->go2waypoint(target);
        return true;
    }
    // The body sequence a model pose would play comes with animation.
    logger().error("Model [%s]: Expected model waypoint destination (%s) for direct control target",
        name().c_str(), target.c_str());
    return true;
}

bool Model::onChannelsFinished()
{
    if (controllerSlot_)
        controllerSlot_->call("go2trajectory " + name());
    return true;
}

} // namespace kv
