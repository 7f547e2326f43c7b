/*
 * Checks that dumping the call stack writes the calling function's name to the log.
 */
#include "core/debug/CallStackDump.h"

#include "core/log/Logger.h"
#include "platform/crash/CallStack.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

// Inlined into the test, this function would have no frame of its own to find.
__attribute__((noinline)) void reportFromHere()
{
    dumpCallStack();
    asm volatile(""); // keeps the call from becoming a jump
}

TEST(CallStackDump, TheCallersFrameReachesTheLog)
{
    if (platform::debuggerAttached())
        GTEST_SKIP() << "running under a debugger, which would stop here";
    ScopedLogger log;
    reportFromHere();
    bool found = false;
    // The name may stand in any record of the dump.
    for (int32_t i = 0; i < log->recordCount(); ++i)
        found = found || log->record(i).text.find("reportFromHere") != std::string::npos;
    EXPECT_TRUE(found);
}

} // namespace
} // namespace kv
