/*
 * Writes the current stack to the log as errors, flushing before the break so the lines are out if
 * a debugger halts there.
 */
#include "core/debug/CallStackDump.h"

#include "core/log/Logger.h"
#include "platform/crash/CallStack.h"

#include <string>
#include <vector>

namespace kv {

void dumpCallStack()
{
    const std::vector<std::string> lines = platform::describeCallStack();
    for (const std::string& line : lines)
        logger().error("%s", line.c_str());
    logger().flush(true);
    platform::breakIntoDebugger();
}

} // namespace kv
