#include "character/PhysicsCore.h"

#include "core/debug/StandInTrace.h"

namespace kv {

void readCompanionSettings(IniConfig&) { traceStandIn("settings: companion"); }
void readCharacterSettings(IniConfig&) { traceStandIn("settings: characters"); }
void readBoatSettings(IniConfig&) { traceStandIn("settings: boats"); }
void readPhysicsDebugSettings(IniConfig&) { traceStandIn("settings: physics debug"); }
void readPhysicsSettings(IniConfig&) { traceStandIn("settings: physics"); }

} // namespace kv
