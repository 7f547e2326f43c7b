// The platform layer's records reach the engine's log in the kind and channel
// of the Logger call each stands for, through the bridge a ScopedLogger
// installs for its scope.
#include "core/log/Logger.h"
#include "platform/log/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <string>

namespace kv {
namespace {

TEST(PlatformLogBridge, EachLevelBecomesTheKindAndChannelOfItsLoggerCall)
{
    struct Case {
        platform::LogLevel level;
        int32_t kind;
        int32_t channel;
    };
    const Case cases[] = {
        {platform::LogLevel::ERROR, LOG_ERROR, LOG_CHANNEL_ERRORS},
        {platform::LogLevel::WARNING, LOG_WARNING, LOG_CHANNEL_GENERAL},
        {platform::LogLevel::INFO, LOG_INFO, LOG_CHANNEL_SYSTEM},
    };
    ScopedLogger log;
    PlatformLogBridge bridge;
    for (const Case& c : cases)
        bridge.write(c.level, "100% [text]");
    ASSERT_EQ(log->recordCount(), static_cast<int32_t>(std::size(cases)));
    for (int32_t i = 0; i < log->recordCount(); ++i) {
        const LogRecord record = log->record(i);
        EXPECT_EQ(record.kind, cases[i].kind) << i;
        EXPECT_EQ(record.channel, cases[i].channel) << i;
        EXPECT_EQ(record.text, "100% [text]") << i;
    }
}

TEST(PlatformLogBridge, AScopedLoggerTakesThePlatformRecordsAndThenGivesThemBack)
{
    platform::RecordingLogSink before;
    {
        ScopedLogger log;
        EXPECT_FALSE(platform::logError("Can't list displays: %s", "none"));
        ASSERT_EQ(log->recordCount(), 1);
        EXPECT_EQ(log->lastText(), "Can't list displays: none");
        EXPECT_EQ(log->record(0).kind, LOG_ERROR);
    }
    platform::logInfo("after");
    EXPECT_EQ(before.count(), 1);
    EXPECT_EQ(before.lastText(), "after");
}

} // namespace
} // namespace kv
