#include "model/AnimationCore.h"

#include "core/debug/StandInTrace.h"

namespace kv {

void readModelSettings(IniConfig&) { traceStandIn("settings: models"); }
void readAnimationDebugSettings(IniConfig&) { traceStandIn("settings: animation debug"); }
void readActionSettings(IniConfig&) { traceStandIn("settings: actions"); }
void readInstancingSettings(IniConfig&) { traceStandIn("settings: instancing"); }

} // namespace kv
