// The engine's one diagnostic channel.
//
// Every record stays in memory for the life of the process (the console reads
// them back) and, once the log is enabled during start-up, each is written at
// once to one file, so the file is complete up to the last message even when
// the process dies. Records made before enabling wait and are written in order
// by the first write after it.
//
// The error entry points return false so that reporting and failing is one
// statement: `return logger().error("Can't find [%s]", name);`
// Texts from outside are never formats: pass them through "%s".
#pragma once

#include "core/log/PlatformLogBridge.h"
#include "platform/time/LocalTime.h"

#include <cstdarg>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kv {

class FileStream;

enum LogKind : int32_t {
    LOG_SYSERROR = 0,
    LOG_ERROR = 1,
    LOG_WARNING = 2,
    LOG_INFO = 3,
};

enum LogChannel : int32_t {
    LOG_CHANNEL_GENERAL = 0,
    LOG_CHANNEL_SYSTEM = 1,
    LOG_CHANNEL_RESOURCES = 2,
    LOG_CHANNEL_ERRORS = 3,
    LOG_CHANNEL_SCRIPTS = 4,
    LOG_CHANNEL_QUESTS = 5,
    LOG_CHANNEL_DIALOGS = 6,
    LOG_CHANNEL_CONSOLE = 8,
    LOG_CHANNEL_COUNT = 9,
};

struct LogRecord {
    int32_t channel = 0;
    int32_t kind = LOG_INFO;
    bool hasText = false; // an empty message keeps no text
    std::string text;
    platform::LocalTime stamp;
};

#define KV_PRINTF_FORMAT(formatIndex, firstArg) __attribute__((format(printf, formatIndex, firstArg)))

class Logger {
public:
    static constexpr int32_t MESSAGE_CAPACITY = 16192;
    static constexpr const char* EMPTY_MESSAGE_TEXT = "INVALID MESSAGE (EXCEPTION)";

    Logger();
    ~Logger();
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    void info(const char* format, ...) KV_PRINTF_FORMAT(2, 3);
    void warning(const char* format, ...) KV_PRINTF_FORMAT(2, 3);
    void systemInfo(const char* format, ...) KV_PRINTF_FORMAT(2, 3);
    bool systemError(const char* format, ...) KV_PRINTF_FORMAT(2, 3);
    void resourceInfo(const char* format, ...) KV_PRINTF_FORMAT(2, 3);
    bool resourceError(const char* format, ...) KV_PRINTF_FORMAT(2, 3);
    bool error(const char* format, ...) KV_PRINTF_FORMAT(2, 3);
    void scriptInfo(const char* format, ...) KV_PRINTF_FORMAT(2, 3);
    bool scriptError(const char* format, ...) KV_PRINTF_FORMAT(2, 3);
    void questInfo(const char* format, ...) KV_PRINTF_FORMAT(2, 3);
    bool questError(const char* format, ...) KV_PRINTF_FORMAT(2, 3);
    void dialogInfo(const char* format, ...) KV_PRINTF_FORMAT(2, 3);
    bool dialogError(const char* format, ...) KV_PRINTF_FORMAT(2, 3);
    void consoleInfo(const char* format, ...) KV_PRINTF_FORMAT(2, 3);

    // Queues a record and writes what is pending (when enabled).
    void append(int32_t channel, int32_t kind, const char* text);
    // Writes what is pending; unforced, a channel waits for 100 new records.
    void flush(bool force);
    // Forced flush, then forgets every record.
    void clear();
    // Closes the log file; records stay in memory.
    void closeFiles();

    // Where the file goes; "" means memory only. Set before enabling.
    void setFilePath(const std::string& path);
    const std::string& filePath() const { return filePath_; }
    void enable();
    bool enabled() const;

    int32_t recordCount() const;
    LogRecord record(int32_t index) const;
    // The Error and SysError records appended so far, also those clear() forgot.
    int32_t errorCount() const;
    // The text of the newest record, "" when there is none.
    std::string lastText() const;

private:
    void vappend(int32_t channel, int32_t kind, const char* format, va_list arguments) KV_PRINTF_FORMAT(4, 0);
    void flushLocked(bool force);
    void writeRecord(const LogRecord& record);
    void openFile();

    mutable std::mutex mutex_;
    bool enabled_ = false;
    std::string filePath_;
    std::vector<LogRecord> records_;
    int32_t errorCount_ = 0;
    int32_t flushed_[LOG_CHANNEL_COUNT] = {};
    enum class FileState { NOT_TRIED, OPEN, FAILED } fileState_ = FileState::NOT_TRIED;
    std::unique_ptr<FileStream> file_;
};

// The logger of the running engine. Until one is installed a memory-only
// logger of the process answers, so no call is ever lost.
Logger& logger();
// Makes `installed` the answer of logger(); null restores the fallback.
void installLogger(Logger* installed);

// Installs a fresh logger for one scope (tests, tools); the platform layer's
// records reach it too, and whatever sink they had before comes back after.
class ScopedLogger {
public:
    ScopedLogger() : replacedSink_(platform::installLogSink(&bridge_)) { installLogger(&logger_); }
    ~ScopedLogger()
    {
        installLogger(nullptr);
        platform::installLogSink(replacedSink_);
    }
    ScopedLogger(const ScopedLogger&) = delete;
    ScopedLogger& operator=(const ScopedLogger&) = delete;
    Logger* operator->() { return &logger_; }
    Logger& get() { return logger_; }

private:
    Logger logger_;
    PlatformLogBridge bridge_;
    platform::LogSink* const replacedSink_;
};

// Formats into buffer; nothing when size is 0 or the format is null or empty.
void formatToBuffer(char* buffer, size_t size, const char* format, ...) KV_PRINTF_FORMAT(3, 4);

} // namespace kv
