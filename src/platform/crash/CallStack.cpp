#include "platform/crash/CallStack.h"

#include "platform/crash/Symbolizer.h"

#include <csignal>
#include <cstdint>
#include <execinfo.h>
#include <fstream>

namespace kv::platform {

__attribute__((noinline)) std::vector<std::string> describeCallStack()
{
    constexpr int MAX_FRAMES = 64;
    void* frames[MAX_FRAMES];
    const int count = backtrace(frames, MAX_FRAMES);
    // Start at our caller: what comes before is this function (and, in
    // sanitizer builds, the interceptor of backtrace()).
    int first = 0;
    while (first < count && frames[first] != __builtin_return_address(0))
        ++first;
    if (first == count)
        first = count > 1 ? 1 : 0;
    const Symbolizer symbolizer;
    std::vector<std::string> lines;
    // Return addresses: the call instruction lies one byte back.
    for (int i = first; i < count; ++i)
        lines.push_back(symbolizer.describe(reinterpret_cast<uintptr_t>(frames[i]) - 1));
    return lines;
}

bool debuggerAttached()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("TracerPid:", 0) == 0)
            return line.find_first_not_of(" \t0", 10) != std::string::npos;
    }
    return false;
}

void breakIntoDebugger()
{
    if (debuggerAttached())
        raise(SIGTRAP);
}

} // namespace kv::platform
