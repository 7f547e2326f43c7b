/*
 * Holds one process-wide quality value and replaces it from setting text only when that text
 * parses as a number.
 */
#include "core/image/ExportSettings.h"

#include "core/log/Logger.h"
#include "core/util/StringUtils.h"

#include <atomic>
#include <string>

namespace kv {
namespace {

std::atomic<float> quality{0.0f};

} // namespace

float exportQuality()
{
    // Relaxed order is enough, because no other data is published through this value.
    return quality.load(std::memory_order_relaxed);
}

void setExportQuality(float value)
{
    quality.store(value, std::memory_order_relaxed);
}

bool applyExportQualitySetting(std::string_view text)
{
    const float value = stringToFloat(text);
    // The parser signals failure through this reserved return value.
    if (value == STRING_TO_FLOAT_FAILURE) {
        const std::string shown(text);
        return logger().error("Setting [%s/%s] is not a number: [%s]", EXPORT_SETTINGS_SECTION, EXPORT_QUALITY_KEY,
                              shown.c_str());
    }
    setExportQuality(value);
    return true;
}

} // namespace kv
