#include "scene/SceneSettings.h"

#include "core/debug/StandInTrace.h"

namespace kv {

void readFfpLightSettings(IniConfig&) { traceStandIn("settings: fixed-function lights"); }
void readGridSettings(IniConfig&) { traceStandIn("settings: grid"); }
void readLightSettings(IniConfig&) { traceStandIn("settings: lights"); }
void readParticleSettings(IniConfig&) { traceStandIn("settings: particles"); }
void readSpriteSettings(IniConfig&) { traceStandIn("settings: sprites"); }
void readCameraSettings(IniConfig&) { traceStandIn("settings: camera"); }
void readCameraClippingSettings(IniConfig&) { traceStandIn("settings: camera clipping"); }
void readAreaSettings(IniConfig&) { traceStandIn("settings: areas"); }

double npcRandomizerUpdatePeriod()
{
    return 2.0;
}

} // namespace kv
