/*
 * Forwards each platform record to the engine logger call matching its level.
 */
#include "core/log/PlatformLogBridge.h"

#include "core/log/Logger.h"

namespace kv {

static_assert(platform::LOG_TEXT_CAPACITY <= Logger::MESSAGE_CAPACITY,
              "a platform record must reach the log whole");

void PlatformLogBridge::write(platform::LogLevel level, const char* text)
{
    switch (level) {
    case platform::LogLevel::ERROR:
        // The text goes through "%s" because it may itself contain percent signs, which would
        // otherwise be read as conversions.
        logger().error("%s", text);
        return;
    case platform::LogLevel::WARNING:
        logger().warning("%s", text);
        return;
    case platform::LogLevel::INFO:
        logger().systemInfo("%s", text);
        return;
    }
}

} // namespace kv
