/*
 * Checks that a call stack description starts at the function that asked for it, and that breaking
 * into the debugger returns normally when none is attached.
 */
#include "platform/crash/CallStack.h"

#include <gtest/gtest.h>

namespace kv::platform {
namespace {

// Kept out of line so that it has a stack frame of its own for the first entry to name.
__attribute__((noinline)) std::vector<std::string> callStackSeenFromHere()
{
    std::vector<std::string> lines = describeCallStack();
    asm volatile(""); // keeps the call from becoming a jump
    return lines;
}

TEST(CallStack, FirstFrameIsTheCallerNamedWithItsSourceLine)
{
    const std::vector<std::string> lines = callStackSeenFromHere();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines[0].find("callStackSeenFromHere"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("CallStackTest.cpp ("), std::string::npos) << lines[0];
    for (const std::string& line : lines)
        EXPECT_EQ(line.find('\n'), std::string::npos);
}

TEST(CallStack, NoDebuggerUnderTestSoBreakingDoesNothing)
{
    if (debuggerAttached())
        GTEST_SKIP() << "running under a debugger";
    breakIntoDebugger();
    SUCCEED();
}

} // namespace
} // namespace kv::platform
