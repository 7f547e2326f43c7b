// The game's entry point. For now it writes its log header to the user
// folder's log and exits; the full start-up builds on it.
#include "core/file/FilePath.h"
#include "core/log/Logger.h"
#include "platform/env/Environment.h"

int main()
{
    kv::Logger log;
    kv::installLogger(&log);

    kv::FilePath executable(kv::platform::executablePath());
    const std::string executableName = executable.empty() ? "game" : executable.component(executable.count() - 1);

    kv::FilePath logPath(kv::platform::userDataDirectory());
    logPath.parse("Bellmoray/Game/log/" + executableName);
    logPath.replaceExtension(".log");

    log.setFilePath(logPath.join());
    log.enable();
    log.systemInfo("Log started");

    kv::installLogger(nullptr);
    return 0;
}
