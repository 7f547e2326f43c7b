#include "input/InputCore.h"

#include "core/debug/StandInTrace.h"
#include "render/VideoDevice.h"

namespace kv {

void InputCore::update(const CurrentTime&)
{
    traceStandIn("input");
}

void InputCore::deviceOpened(VideoDevice& device)
{
    device.UpdateMouseSurf();
}

void InputCore::flush()
{
    traceStandIn("input: flush");
}

void InputCore::resetCameras(const CurrentTime&)
{
    traceStandIn("input: reset cameras");
}

void InputCore::clearState()
{
    traceStandIn("input: clear state");
}

void InputCore::reset(const CurrentTime&)
{
    traceStandIn("input: reset");
}

int32_t InputCore::write(DataStream&) const
{
    return 0;
}

int32_t InputCore::read(DataStream&)
{
    return 0;
}

void readThirdPersonCameraSettings(IniConfig&) { traceStandIn("settings: third-person camera"); }

} // namespace kv
