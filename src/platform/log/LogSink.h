// Where the platform layer's diagnostics go. The platform reports through
// these calls alone and never sees the engine's log: the engine installs a
// sink that writes into it. Until one is installed (and in platform tests)
// records go to stderr.
//
// logError returns false so that reporting and failing is one statement:
// `return logError("Can't open [%s]", name);`
// Texts from outside are never formats: pass them through "%s".
#pragma once

#include <cstddef>

namespace kv::platform {

enum class LogLevel { ERROR, WARNING, INFO };

class LogSink {
public:
    virtual ~LogSink() = default;
    // One formatted record; `text` lives for the call only.
    virtual void write(LogLevel level, const char* text) = 0;
};

// A record longer than this (its terminator included) is cut to fit.
inline constexpr size_t LOG_TEXT_CAPACITY = 16192;

// Makes `sink` receive every record from now on; null restores stderr.
// Answers the sink it replaces (null for stderr), so scopes can put it back.
// An installed sink must outlive its installation.
LogSink* installLogSink(LogSink* sink);

bool logError(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logInfo(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace kv::platform
