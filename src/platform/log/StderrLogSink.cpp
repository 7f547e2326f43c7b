#include "platform/log/StderrLogSink.h"

#include <cstdio>

namespace kv::platform {
namespace {

const char* levelLabel(LogLevel level)
{
    switch (level) {
    case LogLevel::ERROR:
        return "error";
    case LogLevel::WARNING:
        return "warning";
    case LogLevel::INFO:
        return "info";
    }
    return "info";
}

} // namespace

void StderrLogSink::write(LogLevel level, const char* text)
{
    // One call per record, so lines of several threads never interleave.
    std::fprintf(stderr, "%s: %s\n", levelLabel(level), text);
}

StderrLogSink& stderrLogSink()
{
    static StderrLogSink sink;
    return sink;
}

} // namespace kv::platform
