#include "ui/StillFrameCore.h"

#include "core/debug/StandInTrace.h"

namespace kv {

void StillFrameCore::update(const CurrentTime&)
{
    traceStandIn("still frames");
}

void readStillFrameHelperSettings(IniConfig&) { traceStandIn("settings: 2D hints"); }
void readStillFrameSettings(IniConfig&) { traceStandIn("settings: still frames"); }

} // namespace kv
