/*
 * Connects the devices to the virtual devices, cameras and rigs. The object is the device set's
 * sink: key, pointer and wheel callbacks store their input in the virtual devices, and update then
 * takes the gathered movement and sends it where the camera mode directs. The same mode decides in
 * applyCameraMode whether movement is gathered and the cursor is enabled, which in turn sets
 * relative mouse mode. Most host calls are guarded, so without a host the camera mode counts as 0
 * and no controller is moved.
 */
#include "input/InputCore.h"

#include "core/log/Logger.h"
#include "core/time/CurrentTime.h"
#include "input/CameraModeRouting.h"
#include "input/InputHost.h"
#include "input/InputModelController.h"
#include "render/device/VideoDevice.h"

namespace kv {
namespace {

constexpr const char* DEVICE_CURSOR = "pointer";

} // namespace

InputCore::InputCore(platform::InputSystemOpener opener) : device_(std::move(opener))
{
    device_.setSink(this);
}

InputCore::~InputCore()
{
    // Released here while the other members still exist, because the device set holds this object
    // as its sink and device_ itself is destroyed after the members declared below it.
    device_.release();
}

void InputCore::setHost(InputHost* host)
{
    // The host is borrowed and not deleted here. The keys also receive pointers to two members of
    // this object, which stay valid because it cannot be copied.
    host_ = host;
    virtualDevices_.cursor().setHost(host);
    virtualDevices_.keys().setHost(host);
    virtualDevices_.keys().setCameraControl(&cameraControl_);
    virtualDevices_.keys().setDevices(&device_);
    cameraControl_.setHost(host);
    characterRig_.setHost(host);
    thirdPersonRig_.setHost(host);
}

bool InputCore::Initialize()
{
    flags_ |= FLAG_INITIALIZED;
    if (!device_.initialize())
        return false;
    virtualDevices_.keys().catchMode = false;
    virtualDevices_.keys().reset();
    cameraControl_.placeAtStart(START_DISTANCE);
    updateRelativeMouse();
    return true;
}

void InputCore::release()
{
    characterRig_.smoother.release();
    thirdPersonRig_.smoother.release();
    freeRig_.smoother.release();
    device_.release();
    flags_ &= ~FLAG_INITIALIZED;
}

void InputCore::update(const CurrentTime& time)
{
    // Devices come first, so that the buttons and the movement taken below reflect this frame's
    // input.
    device_.readAll(time);
    virtualDevices_.keys().update(time);
    const int32_t mode = host_ ? host_->effectiveCameraMode() : 0;
    const int32_t inputClass = inputClassByCameraMode(mode);
    const bool controllerAllowed = inputClassAllowsController(inputClass);
    PointerMotion& motion = virtualDevices_.motion();
    if (!motion.enabled)
        return;
    const float dx = motion.dx;
    const float dy = motion.dy;
    const float wheel = motion.wheel;
    // Cleared before routing, so movement is used once at most and is dropped, not saved up, when
    // the route has no receiver.
    motion.clear();
    // The vertical sign is flipped here for every route. The pointer control subtracts its share
    // again, so a dy of 10 raises its pitch by 0.1 radians.
    routePointer(pointerRouteByCameraMode(mode), controllerAllowed, dx, -dy, wheel, time);
}

void InputCore::routePointer(int32_t route, bool controllerAllowed, float dx, float dy, float wheel,
                             const CurrentTime& time)
{
    switch (route) {
    case 2:
        cameraControl_.rotate(dx, dy, time);
        cameraControl_.zoom(wheel, time);
        break;
    case 3: moveController(controllerAllowed, dx, dy, wheel, time); break;
    case 4:
        characterRig_.turn(dx, dy, time);
        moveController(controllerAllowed, dx, dy, wheel, time);
        break;
    case 5:
        // Unlike the other controller routes, this one moves the controller only if it is of the
        // position type.
        if (controllerAllowed && host_) {
            InputModelController* controller = host_->mainController();
            if (controller && controller->getType() == InputModelController::TYPE_POSITION)
                controller->pointerMove(dx, dy, wheel, time);
        }
        break;
    case 6:
        freeRig_.turn(dx, dy, time);
        moveController(controllerAllowed, dx, dy, wheel, time);
        break;
    case 9:
        thirdPersonRig_.turn(dx, dy, time);
        moveController(controllerAllowed, dx, dy, wheel, time);
        break;
    default: break;
    }
}

void InputCore::moveController(bool allowed, float dx, float dy, float wheel, const CurrentTime& time)
{
    if (!allowed || !host_)
        return;
    if (InputModelController* controller = host_->mainController())
        controller->pointerMove(dx, dy, wheel, time);
}

void InputCore::flush()
{
    device_.flush(host_ ? host_->now() : CurrentTime());
}

void InputCore::resetCameras(const CurrentTime& time)
{
    cameraControl_.clearInput();
    for (CharacterCameraRig* rig : {&characterRig_, &thirdPersonRig_}) {
        // Each rig is reset before it takes the scene camera's pose; while loading or without a
        // scene it stays in its reset state.
        rig->reset(time);
        PoseMatrix pose;
        if (host_ && host_->hasScene() && !host_->loading() && host_->currentCameraPose(pose))
            rig->setFromPose(pose, time);
    }
    // Runs last and places the pointer control, whose input was cleared above, on the scene's
    // camera.
    applyCameraMode();
}

void InputCore::applyCameraMode()
{
    if (host_ && host_->hasScene()) {
        if (InputModelController* controller = host_->mainController())
            controller->reset();
        PoseMatrix pose;
        if (!host_->loading() && host_->currentCameraPose(pose))
            cameraControl_.placeAt(pose);
    }
    const int32_t inputClass = inputClassByCameraMode(host_ ? host_->effectiveCameraMode() : 0);
    // Both switches have to be set before updateRelativeMouse, which derives the mouse mode from
    // them.
    virtualDevices_.motion().enabled = inputClassGathersMovement(inputClass);
    virtualDevices_.cursor().enabled = inputClassEnablesCursor(inputClass);
    updateRelativeMouse();
}

void InputCore::updateRelativeMouse()
{
    device_.setRelativeMouse(virtualDevices_.motion().enabled && !virtualDevices_.cursor().enabled);
}

void InputCore::clearState()
{
    virtualDevices_.motion().clear();
    virtualDevices_.keys().reset();
}

void InputCore::reset(const CurrentTime& time)
{
    // Drained first, so that input still waiting in the devices does not reach the state cleared
    // below.
    device_.flush(time);
    resetCameras(time);
    virtualDevices_.motion().clear();
    virtualDevices_.keys().reset();
}

void InputCore::lock()
{
    // Locks do not nest: a second call does nothing, and one unlock ends them all.
    if (isLocked())
        return;
    logger().systemInfo(">>>>>>>>>>>>>>>>>>>>>>>>>>> Inputs Locked");
    flags_ |= FLAG_LOCKED;
}

void InputCore::unlock()
{
    if (!isLocked())
        return;
    const CurrentTime time = host_ ? host_->now() : CurrentTime();
    // Still locked: whatever keys arrived meanwhile are read and dropped.
    for (InputDeviceRecord& record : device_.records())
        device_.readDevice(record, time, false);
    logger().systemInfo(">>>>>>>>>>>>>>>>>>>>>>>>>>> Inputs Unlocked");
    flags_ &= ~FLAG_LOCKED;
}

void InputCore::deviceOpened(VideoDevice& device)
{
    device.UpdateMouseSurf();
}

void InputCore::keyEvent(const CurrentTime& time, int32_t code, bool down)
{
    virtualDevices_.keys().keyEvent(time, code, down);
}

void InputCore::pointerMove(float x, float y)
{
    virtualDevices_.motion().addMove(x, y);
    virtualDevices_.cursor().updateFromSystemCursor();
}

void InputCore::wheel(float value)
{
    // A wheel step counts twice, once for the buttons and once as movement for the camera or
    // controller.
    virtualDevices_.keys().wheelEvent(value);
    virtualDevices_.motion().addWheel(value);
}

void InputCore::deviceOpening()
{
    virtualDevices_.cursor().setCursorFromFile(DEVICE_CURSOR);
}

void InputCore::mouseOpened()
{
    if (host_)
        host_->showCursor(true);
}

void InputCore::deviceRead()
{
    if (host_)
        host_->updateCursor();
}

bool InputCore::resourceLog() const
{
    return host_ && host_->resourceLog();
}

void InputCore::sleepMilliseconds(int32_t milliseconds)
{
    if (host_)
        host_->sleepMilliseconds(milliseconds);
}

} // namespace kv
