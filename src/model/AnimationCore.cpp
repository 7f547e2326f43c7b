#include "model/AnimationCore.h"

#include "core/debug/StandInTrace.h"

namespace kv {

bool AnimationCore::allocateAll()
{
    traceStandIn("animations: allocate");
    return true;
}

void readAnimationDebugSettings(IniConfig&) { traceStandIn("settings: animation debug"); }

} // namespace kv
