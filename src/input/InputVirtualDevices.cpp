#include "input/InputVirtualDevices.h"

#include "core/debug/StandInTrace.h"

namespace kv {

void InputVirtualDevices::setSensitivities(float mouse, float camera, bool invertCamera)
{
    traceStandIn("input: sensitivities");
    setup_.mouseSensitivity = {mouse, mouse};
    setup_.cameraSensitivity = {camera, camera};
    setup_.invertCamera = invertCamera;
}

} // namespace kv
