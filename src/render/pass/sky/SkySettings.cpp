#include "render/pass/sky/SkySettings.h"

#include "core/log/Logger.h"
#include "core/settings/IniVariable.h"
#include "core/settings/SettingsAccess.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace kv {

namespace {

// A whole number the C way: leading digits, anything after them ignored,
// no digits 0; beyond the 32-bit range the nearest bound.
int32_t readSkyInteger(const IniConfig& settings, const char* key, int32_t value)
{
    const IniVariable* variable = findSetting(settings, SkySettings::SECTION, key);
    if (!variable || !variable->hasValue())
        return value;
    const long long read = std::strtoll(variable->value().c_str(), nullptr, 10);
    return static_cast<int32_t>(std::clamp<long long>(read, std::numeric_limits<int32_t>::min(),
        std::numeric_limits<int32_t>::max()));
}

int32_t clampSkySegments(const char* key, int32_t value, int32_t most)
{
    const int32_t clamped = std::clamp(value, SkySettings::MIN_SEGMENTS, most);
    if (clamped != value)
        logger().warning("Sky setting %s = %i is out of %i..%i; %i is used", key, value, SkySettings::MIN_SEGMENTS,
            most, clamped);
    return clamped;
}

// A size that must be finite and lie in (0, most]; another gives the
// fallback, logged.
float clampSkySize(const char* key, float value, float most, float fallback)
{
    if (std::isfinite(value) && value > 0.0f && value <= most)
        return value;
    logger().warning("Sky setting %s = %g is out of 0..%g; %g is used", key, static_cast<double>(value),
        static_cast<double>(most), static_cast<double>(fallback));
    return fallback;
}

} // namespace

SkySettings SkySettings::read(const IniConfig& settings)
{
    SkySettings sky;
    sky.hSegments = readSkyInteger(settings, "hSegments", sky.hSegments);
    sky.wSegments = readSkyInteger(settings, "wSegments", sky.wSegments);
    sky.radius = readFloatSetting(settings, SECTION, "radius", sky.radius);
    sky.height = readFloatSetting(settings, SECTION, "height", sky.height);
    sky.eyeHeight = readFloatSetting(settings, SECTION, "eyeHeight", sky.eyeHeight);
    sky.noise = readFloatSetting(settings, SECTION, "noise", sky.noise);
    return sky.clamped();
}

SkySettings SkySettings::clamped() const
{
    SkySettings sky = *this;
    sky.wSegments = clampSkySegments("wSegments", wSegments, MAX_VERTICES / MIN_SEGMENTS);
    sky.hSegments = clampSkySegments("hSegments", hSegments, MAX_VERTICES / sky.wSegments);
    // The rim's angle is asin((radius - height) / radius): a radius above 0
    // and a height up to the sphere's diameter keep the dome a number.
    const SkySettings defaults;
    sky.radius = clampSkySize("radius", radius, std::numeric_limits<float>::max(), defaults.radius);
    sky.height = clampSkySize("height", height, 2.0f * sky.radius, std::min(defaults.height, 2.0f * sky.radius));
    if (!std::isfinite(eyeHeight) || !std::isfinite(noise)) {
        logger().warning("Sky settings eyeHeight = %g and noise = %g must be numbers; %g and %g are used",
            static_cast<double>(eyeHeight), static_cast<double>(noise), static_cast<double>(defaults.eyeHeight),
            static_cast<double>(defaults.noise));
        sky.eyeHeight = defaults.eyeHeight;
        sky.noise = defaults.noise;
    }
    return sky;
}

} // namespace kv
