#include "core/session/SaveGame.h"

#include "core/debug/StandInTrace.h"

namespace kv {

void SaveGame::readSettings(IniConfig&)
{
    traceStandIn("settings: session");
}

} // namespace kv
