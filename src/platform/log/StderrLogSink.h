// The sink records reach while no other is installed: one line each on
// stderr, led by its level ("error: Can't ...").
#pragma once

#include "platform/log/LogSink.h"

namespace kv::platform {

class StderrLogSink final : public LogSink {
public:
    void write(LogLevel level, const char* text) override;
};

// The process's one stderr sink.
StderrLogSink& stderrLogSink();

} // namespace kv::platform
