// The device machine: making the device, testing it before every frame
// operation, and making it again with the current and then the safe
// settings when the device asks to be reset.
#include "core/log/Logger.h"
#include "core/settings/SettingsAccess.h"
#include "platform/gfx/GfxSystem.h"
#include "platform/time/Clock.h"
#include "render/device/DeviceClient.h"
#include "render/device/VideoCore.h"
#include "render/device/VideoDevice.h"
#include "render/device/VideoHost.h"

namespace kv {

using namespace platform;

uint32_t vertexProcessingFlags(int32_t type)
{
    switch (type) {
    case VERTEX_PROCESSING_SOFTWARE:
        logger().info("[render] Select software VP");
        return GFX_CREATE_SOFTWARE_VERTEXPROCESSING;
    case VERTEX_PROCESSING_MIXED:
        logger().info("[render] Select mixed VP");
        return GFX_CREATE_MIXED_VERTEXPROCESSING;
    case VERTEX_PROCESSING_HARDWARE:
        logger().info("[render] Select hardware VP");
        return GFX_CREATE_HARDWARE_VERTEXPROCESSING;
    case VERTEX_PROCESSING_HARDWARE_FIXED:
        logger().info("[render] Select hardware FFP");
        return GFX_CREATE_HARDWARE_VERTEXPROCESSING;
    case VERTEX_PROCESSING_PURE:
        logger().info("[render] Select pure device hardware VP");
        return GFX_CREATE_HARDWARE_VERTEXPROCESSING | GFX_CREATE_PUREDEVICE;
    case VERTEX_PROCESSING_PURE_FIXED:
        logger().info("[render] Select pure device hardware FFP");
        return GFX_CREATE_HARDWARE_VERTEXPROCESSING | GFX_CREATE_PUREDEVICE;
    default: return 0;
    }
}

bool VideoDevice::initialize()
{
    releaseDevice();
    core_.setDeviceState(DEVICE_STATE_CREATE);
    for (;;) {
        // Each step either reaches a state that ends the loop or moves on:
        // Create, then CreateSafe, then Ready or Failed.
        if (advanceState()) {
            core_.updatePostProcessing(core_.host().renderSettings());
            return true;
        }
        if (core_.deviceState() == DEVICE_STATE_FAILED)
            return false;
    }
}

bool VideoDevice::checkDevice()
{
    if (!device_ || core_.deviceState() != DEVICE_STATE_READY) {
        // The step's own result does not matter here: the operation waits
        // for the next frame whatever it reached.
        (void)advanceState();
        return false;
    }
    const GfxResult level = device_->testCooperativeLevel();
    switch (level) {
    case GFX_OK:
    case GFX_ERR_DEVICE_LOST: return true;
    case GFX_ERR_DEVICE_NOT_RESET: logger().info("D3DERR_DEVICENOTRESET"); break;
    case GFX_ERR_DRIVER_INTERNAL_ERROR: logger().info("D3DERR_DRIVERINTERNALERROR"); break;
    default: break;
    }
    core_.setDeviceState(DEVICE_STATE_RESTORE);
    return false;
}

bool VideoDevice::advanceState()
{
    switch (core_.deviceState()) {
    case DEVICE_STATE_CREATE:
    case DEVICE_STATE_CREATE_SAFE: {
        const bool safe = core_.deviceState() == DEVICE_STATE_CREATE_SAFE;
        if (safe)
            core_.setCurrentSettingsIndex(VideoCore::SAFE_SETTINGS);
        if (!createDevice()) {
            core_.setDeviceState(safe ? DEVICE_STATE_FAILED : DEVICE_STATE_CREATE_SAFE);
            return false;
        }
        core_.setDeviceState(DEVICE_STATE_READY);
        core_.host().deviceOpened();
        return true;
    }
    case DEVICE_STATE_RESTORE: return restoreStep(false);
    case DEVICE_STATE_RESTORE_SAFE: return restoreStep(true);
    case DEVICE_STATE_READY: break;
    case DEVICE_STATE_FAILED:
        logger().error("Critical D3D error: Can't create D3D Device");
        logger().flush(true);
        core_.host().quitOnDeviceFailure();
        break;
    }
    return core_.deviceState() == DEVICE_STATE_READY;
}

bool VideoDevice::restoreStep(bool safe)
{
    if (safe)
        core_.setCurrentSettingsIndex(VideoCore::SAFE_SETTINGS);
    releaseDeviceObjects();
    if (!createDevice()) {
        if (safe) {
            logger().error("Can't restore safe D3D device");
            core_.setDeviceState(DEVICE_STATE_FAILED);
        } else {
            logger().error("Can't restore D3D device: Back to safe settings");
            core_.setDeviceState(DEVICE_STATE_RESTORE_SAFE);
        }
        return false;
    }
    core_.setDeviceState(DEVICE_STATE_READY);
    const bool restored = core_.restoreDeviceObjects();
    core_.host().deviceOpened();
    return restored;
}

bool VideoDevice::createDevice()
{
    if (device_)
        return logger().error("Can't create render device: already exist");
    if (!buildPresentParameters())
        return false;
    const IniConfig& settings = core_.host().renderSettings();
    if (readBoolSetting(settings, "render", "disable_driver_management", false))
        logger().systemInfo("[render]: Disable driver management");
    // The graphics layer takes the flags as given; only the log tells them.
    const uint32_t flags = vertexProcessingFlags(vertexProcessingType_) | GFX_CREATE_DISABLE_DRIVER_MANAGEMENT;
    GfxSystem* system = core_.deviceSystem();
    GfxResult result = GFX_ERR_NOT_AVAILABLE;
    for (;;) {
        if (system)
            result = system->createDevice(adapterOrdinal_, deviceType_, flags, parameters_, &device_);
        if (gfxSucceeded(result))
            break;
        core_.host().renderClock().sleepMilliseconds(CREATE_RETRY_MS);
        // A lost device comes back once the desktop gives the display back.
        if (result != GFX_ERR_DEVICE_LOST)
            return logger().error("%s", gfxResultText(result));
    }
    core_.deviceCreated();
    core_.host().raiseWindow();
    // The device's cursor is shown from the start; the window hides it
    // while the game draws its own.
    device_->showCursor(true);
    return true;
}

void VideoDevice::releaseDeviceObjects()
{
    if (DeviceClient* client = core_.client())
        client->releaseRenderData();
    releaseDevice();
}

void VideoDevice::releaseDevice()
{
    cursor_.reset();
    device_.reset();
}

GfxResult VideoDevice::resetDevice()
{
    if (!device_ || !buildPresentParameters())
        return GFX_ERR_INVALID_CALL;
    return device_->reset(parameters_);
}

} // namespace kv
