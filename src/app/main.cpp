// The game's entry point. For now it fills the path table, writes its log
// header to the user folder's log and exits; the full start-up builds on it.
#include "core/log/Logger.h"
#include "core/path/PathTable.h"

int main()
{
    kv::Logger log;
    kv::installLogger(&log);

    kv::PathTable paths;
    if (paths.initialize() != kv::LAUNCH_GAME) {
        kv::installLogger(nullptr);
        return 1;
    }
    log.setFilePath(paths.get(kv::PATH_LOG_FILE));
    log.enable();
    log.systemInfo("Log started");

    kv::installLogger(nullptr);
    return 0;
}
