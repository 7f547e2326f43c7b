#include "core/setup/GameSetup.h"

#include "core/debug/StandInTrace.h"
#include "core/file/FilePath.h"
#include "core/path/PathSlot.h"
#include "core/path/PathTable.h"
#include "core/settings/IniConfig.h"

namespace kv {

void GameSetup::loadSettings(IniConfig& settings, const PathTable& paths)
{
    const std::string& setupFile = paths.get(PATH_SETUP_INI);
    if (fileExists(setupFile))
        // A setup.ini that cannot be read is logged and leaves the defaults.
        (void)settings.readFile(setupFile, false);
}

void GameSetup::readDefaults(IniConfig&)
{
    traceStandIn("settings: game setup defaults");
}

} // namespace kv
