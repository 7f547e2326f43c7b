// A log sink for tests: while it lives it takes the place of the installed
// sink and keeps every record (level and text); the sink it replaced comes
// back when it goes.
#pragma once

#include "platform/log/LogSink.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace kv::platform {

class RecordingLogSink final : public LogSink {
public:
    struct Record {
        LogLevel level = LogLevel::INFO;
        std::string text;
    };

    RecordingLogSink() : replaced_(installLogSink(this)) {}
    ~RecordingLogSink() override { installLogSink(replaced_); }
    RecordingLogSink(const RecordingLogSink&) = delete;
    RecordingLogSink& operator=(const RecordingLogSink&) = delete;

    void write(LogLevel level, const char* text) override
    {
        const std::lock_guard lock(mutex_);
        records_.push_back({level, text});
    }

    std::vector<Record> records() const
    {
        const std::lock_guard lock(mutex_);
        return records_;
    }
    int32_t count() const
    {
        const std::lock_guard lock(mutex_);
        return static_cast<int32_t>(records_.size());
    }
    // The text of the newest record, "" when there is none.
    std::string lastText() const
    {
        const std::lock_guard lock(mutex_);
        return records_.empty() ? std::string() : records_.back().text;
    }

private:
    mutable std::mutex mutex_;
    std::vector<Record> records_;
    // Last, so the sink is whole before it is installed.
    LogSink* const replaced_;
};

} // namespace kv::platform
