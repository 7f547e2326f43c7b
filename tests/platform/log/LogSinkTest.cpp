// The platform layer's log calls: stderr until a sink is installed, the level
// and text each record carries, records cut to the capacity, and scoped sinks
// that put back the one they replaced.
#include "platform/log/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace kv::platform {
namespace {

// One log call with the two forms it must take: the bare text a sink receives, and the stderr line
// with the level in front and a newline behind.
struct LevelCase {
    LogLevel level;
    std::function<void()> report;
    const char* text;
    const char* stderrLine;
};

// logError returns false, and the check for that runs in both tests that use this table. The text
// with a percent sign goes in as an argument, because as a format it would be read as a
// conversion.
const LevelCase LEVEL_CASES[] = {
    {LogLevel::ERROR, [] { EXPECT_FALSE(logError("Can't open [%s] (%i)", "door", 7)); }, "Can't open [door] (7)",
        "error: Can't open [door] (7)\n"},
    {LogLevel::WARNING, [] { logWarning("%s", "100% sure"); }, "100% sure", "warning: 100% sure\n"},
    {LogLevel::INFO, [] { logInfo("GL renderer [%s]", "soft"); }, "GL renderer [soft]", "info: GL renderer [soft]\n"},
};

TEST(LogSink, WithoutASinkRecordsGoToStderrLedByTheirLevel)
{
    for (const LevelCase& testCase : LEVEL_CASES) {
        SCOPED_TRACE(testCase.text);
        testing::internal::CaptureStderr();
        testCase.report();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), testCase.stderrLine);
    }
}

TEST(LogSink, AnInstalledSinkGetsEachRecordsLevelAndTextInsteadOfStderr)
{
    RecordingLogSink log;
    testing::internal::CaptureStderr();
    for (const LevelCase& testCase : LEVEL_CASES)
        testCase.report();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    const std::vector<RecordingLogSink::Record> records = log.records();
    // Stops the test on a mismatch, so the loop below can index both arrays.
    ASSERT_EQ(records.size(), std::size(LEVEL_CASES));
    for (size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i].level, LEVEL_CASES[i].level) << i;
        EXPECT_EQ(records[i].text, LEVEL_CASES[i].text) << i;
    }
}

TEST(LogSink, ALongRecordIsCutToTheCapacity)
{
    RecordingLogSink log;
    const std::string longText(LOG_TEXT_CAPACITY + 100, 'x');
    logError("[%s]", longText.c_str());
    const std::string text = log.lastText();
    // The capacity includes the terminator, leaving LOG_TEXT_CAPACITY - 1 characters. The opening
    // bracket takes one, so LOG_TEXT_CAPACITY - 2 of the x's remain and the closing bracket is
    // lost.
    ASSERT_EQ(text.size(), LOG_TEXT_CAPACITY - 1);
    EXPECT_EQ(text, "[" + longText.substr(0, LOG_TEXT_CAPACITY - 2));
}

TEST(LogSink, AScopedSinkPutsBackTheSinkItReplaced)
{
    RecordingLogSink outer;
    {
        RecordingLogSink inner;
        logInfo("inner");
        EXPECT_EQ(inner.count(), 1);
    }
    logInfo("outer");
    // A count of one also shows that the record sent to the inner sink did not reach this one.
    ASSERT_EQ(outer.count(), 1);
    EXPECT_EQ(outer.lastText(), "outer");
}

} // namespace
} // namespace kv::platform
