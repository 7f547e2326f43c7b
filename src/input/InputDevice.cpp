#include "input/InputDevice.h"

#include "core/debug/StandInTrace.h"

namespace kv {

bool InputDevice::initialize()
{
    traceStandIn("input: initialize devices");
    return true;
}

} // namespace kv
