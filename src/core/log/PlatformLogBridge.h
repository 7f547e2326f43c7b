// Writes the platform layer's records into the engine's log, in the kinds and
// channels of the Logger calls they stand for: errors as error(), warnings as
// warning(), information as systemInfo().
#pragma once

#include "platform/log/LogSink.h"

namespace kv {

class PlatformLogBridge final : public platform::LogSink {
public:
    // Goes to whatever logger() answers at the time of the record.
    void write(platform::LogLevel level, const char* text) override;
};

} // namespace kv
