/*
 * Opens an address by starting the desktop's handler detached; a positive process id counts as
 * success, -1 as failure.
 */
#include "platform/web/XdgWebLauncher.h"

#include "platform/process/DetachedProcess.h"

namespace kv::platform {

bool XdgWebLauncher::open(const std::string& address)
{
    return startDetachedProgram(PROGRAM, {address}) > 0;
}

WebLauncher& systemWebLauncher()
{
    static XdgWebLauncher launcher;
    return launcher;
}

} // namespace kv::platform
