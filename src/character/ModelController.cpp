/*
 * Supplies what controller kinds share: default behaviour for operations a kind does not override,
 * checked access to the speed table, the position smoother's lifetime and the builders for script
 * events. Defaults for scripted movement log an error and pass back its result, push, pop and
 * actionDone report success, and the input handlers do nothing. The constructor reads the model's
 * world pose to seed the smoother, so the model must be ready for that query by then.
 */
#include "character/ModelController.h"

#include "character/ControllerHost.h"
#include "core/log/Logger.h"
#include "core/math/PoseMatrix.h"
#include "core/script/ScriptEvent.h"
#include "core/time/CurrentTime.h"
#include "model/Model.h"

#include <cmath>

namespace kv {

ModelController::ModelController(Model& model, ControllerHost* host, const CurrentTime& now)
    : model_(&model), host_(host)
{
    // The last argument is the increment between stages, not the second stage's own value: 0.05 +
    // (0.1 - 0.05) gives the second stage its 0.1 s.
    positionSmoother_.resize(2, SMOOTHER_FIRST_TAU, SMOOTHER_SECOND_TAU - SMOOTHER_FIRST_TAU);
    PoseMatrix world;
    (void)model.getWorldPose(world);
    // Seeding with the model's own position at the current game time keeps the smoothed position
    // from gliding in from some other point at first use.
    positionSmoother_.reset(world.origin, now.game.time);
}

ModelController::~ModelController()
{
    positionSmoother_.release();
}

bool ModelController::setEvent(const std::string&, const std::string&)
{
    return logger().error("Controller not support optional EVENTS");
}

bool ModelController::actionDone(const std::string&)
{
    return true;
}

std::string ModelController::getState(const std::string&) const
{
    // The caller expects text, so the logger's result is dropped and the empty string alone marks
    // the failure.
    logger().error("Controller NOT support getCUrrentState()");
    return {};
}

bool ModelController::run(int32_t)
{
    return logger().error("Controller NOT support RUN");
}

bool ModelController::eyeGet(PoseMatrix&)
{
    return logger().error("Controller NOT support EyeGET method()");
}

bool ModelController::stay()
{
    return logger().error("Controller NOT support NONE target type");
}

bool ModelController::go2waypoint(const std::string&, bool)
{
    return logger().error("Controller NOT support WAYPOINT target type");
}

bool ModelController::follow2model(const std::string&, float, float)
{
    return logger().error("Controller NOT support FOLLOW target type");
}

bool ModelController::go2trajectory(const std::string&, bool)
{
    return logger().error("Controller NOT support TRAJECTORY target type");
}

bool ModelController::push()
{
    return true;
}

bool ModelController::pop()
{
    return true;
}

float ModelController::eyeHeight(bool) const
{
    return 0.0f;
}

void ModelController::cameraPose(PoseMatrix&) const {}
void ModelController::setLimits(const Vector3&) {}
void ModelController::clearDirectInput() {}
void ModelController::pointerMove(float, float, float, const CurrentTime&) {}
void ModelController::setMoveForward(bool) {}
void ModelController::setMoveBack(bool) {}
void ModelController::setMoveLeft(bool) {}
void ModelController::setMoveRight(bool) {}
void ModelController::flipCrouch() {}
void ModelController::flipItem() {}
void ModelController::setCrouch(bool) {}
void ModelController::setItem(bool) {}
void ModelController::releaseRun() {}
void ModelController::setRun(bool) {}
void ModelController::flipRun() {}
void ModelController::toggleAutoMove(bool) {}
void ModelController::jump() {}

// Checks the kind, then the index, then the value, and stores only after all three pass, so a
// rejected call leaves the table as it was.
bool ModelController::setCharacterSpeed(int32_t index, float value)
{
    // The kind comes from the pure virtual getType, so this must not run from the base constructor
    // or destructor.
    const ModelControllerType type = controllerType();
    if (type != ModelControllerType::Character && type != ModelControllerType::Boat) {
        if (host_)
            host_->logCallSite();
        return logger().error("Invalid controller type");
    }
    // Cells 0 to 8 pass, while -1 and 9 are refused. The test must precede the cast to size_t
    // below, which would turn -1 into a huge index.
    if (index < 0 || index >= FPS_CELL_COUNT) {
        if (host_)
            host_->logCallSite();
        return logger().error("Invalid controller speed target type %i", index);
    }
    // A speed that is not a finite number would be saved and then refuse to
    // load, taking the whole saved game with it.
    if (!std::isfinite(value)) {
        if (host_)
            host_->logCallSite();
        return logger().error("Invalid controller speed value [%f] for speed [%i]", static_cast<double>(value), index);
    }
    speeds_[static_cast<size_t>(index)] = value;
    if (type == ModelControllerType::Character)
        logger().info("Set character [%s] speed [%i] to [%f]", model_->name().c_str(), index,
            static_cast<double>(value));
    else
        logger().info("Set boat [%s] speed [%i] to [%f]", model_->name().c_str(), index,
            static_cast<double>(value));
    return true;
}

// An index out of range reads as 0 without a log line, so a caller cannot tell it from a cell that
// holds 0.
float ModelController::speed(int32_t index) const
{
    return index >= 0 && index < FPS_CELL_COUNT ? speeds_[static_cast<size_t>(index)] : 0.0f;
}

namespace {

// Takes pointers so that building the list copies no strings. The strings must outlive the call,
// which holds for the reference parameters the overloads below pass on.
ScriptEvent controllerEventOf(std::initializer_list<const std::string*> args)
{
    ScriptEvent event;
    for (const std::string* arg : args)
        if (!event.addArg(*arg))
            break; // out of memory: the event goes with the arguments it has
    return event;
}

} // namespace

ScriptEvent makeControllerEvent(const std::string& a1, const std::string& a2)
{
    return controllerEventOf({&a1, &a2});
}

ScriptEvent makeControllerEvent(const std::string& a1, const std::string& a2, const std::string& a3,
    const std::string& a4)
{
    return controllerEventOf({&a1, &a2, &a3, &a4});
}

ScriptEvent makeControllerEvent(const std::string& a1, const std::string& a2, const std::string& a3,
    const std::string& a4, const std::string& a5)
{
    return controllerEventOf({&a1, &a2, &a3, &a4, &a5});
}

} // namespace kv
