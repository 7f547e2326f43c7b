#include "render/device/GammaRamp.h"

#include <algorithm>
#include <cmath>

namespace kv {
namespace {

constexpr double MIN_EXPONENT = 0.1;

} // namespace

double gammaExponent(float gamma)
{
    // A NaN would pass "at least 0.1" untouched and make every level's
    // conversion to an integer undefined.
    const double g = std::isnan(gamma) ? 0.0 : static_cast<double>(gamma);
    return std::max(1.0 - 2.0 * g, MIN_EXPONENT);
}

platform::GfxGammaRamp gammaRampFor(float gamma)
{
    const double exponent = gammaExponent(gamma);
    platform::GfxGammaRamp ramp;
    for (size_t i = 0; i < ramp.red.size(); ++i) {
        // Levels lie in 0..1 and the exponent is positive, so the value stays in 0..65535.
        const auto value = static_cast<uint16_t>(65535.0 * std::pow(static_cast<double>(i) / 255.0, exponent));
        ramp.red[i] = value;
        ramp.green[i] = value;
        ramp.blue[i] = value;
    }
    return ramp;
}

} // namespace kv
