/*
 * Turns printf-style calls into finished records. Each logging function hands its arguments to one
 * shared step, which formats them on the stack and passes the text to the current sink. That sink
 * sits in an atomic pointer and no lock is taken, so a sink may be called from several threads at
 * once.
 */
#include "platform/log/LogSink.h"

#include "platform/log/StderrLogSink.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace kv::platform {
namespace {

std::atomic<LogSink*> installedSink{nullptr};

__attribute__((format(printf, 2, 0))) void deliver(LogLevel level, const char* format, va_list arguments)
{
    char text[LOG_TEXT_CAPACITY] = {};
    // vsnprintf cuts an overlong text and still terminates it.
    std::vsnprintf(text, sizeof(text), format, arguments);
    LogSink* const sink = installedSink.load(std::memory_order_acquire);
    (sink ? *sink : stderrLogSink()).write(level, text);
}

} // namespace

LogSink* installLogSink(LogSink* sink)
{
    return installedSink.exchange(sink, std::memory_order_acq_rel);
}

bool logError(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    deliver(LogLevel::ERROR, format, arguments);
    va_end(arguments);
    return false;
}

void logWarning(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    deliver(LogLevel::WARNING, format, arguments);
    va_end(arguments);
}

void logInfo(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    deliver(LogLevel::INFO, format, arguments);
    va_end(arguments);
}

} // namespace kv::platform
