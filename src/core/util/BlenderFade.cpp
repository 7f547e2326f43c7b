/*
 * Prepares a ramp's rate and exponent once, so shaping a position later costs at most one pow.
 */
#include "core/util/BlenderFade.h"

#include "core/log/Logger.h"

#include <cmath>

namespace kv {

bool BlenderFade::set(float curve, float fromValue, float toValue, double blendTime)
{
    rate = blendTime == 0.0 ? INSTANT_RATE : 1.0 / blendTime;
    from = fromValue;
    to = toValue;
    if (!(curve >= 0.0f && curve <= MAX_CURVE)) {
        exponent = 1.0f;
        return logger().error(
            "Try to set invalid BlenderFade function coefficient support only [0..0.2..1..20]. Down to 1.");
    }
    // A curve of 0 means linear, as it does in the envelope.
    exponent = curve == 0.0f ? 1.0f : 1.0f / curve;
    return true;
}

float BlenderFade::shape(float e) const
{
    if (exponent == 1.0f)
        return e;
    const float x = 2.0f * e - 1.0f;
    // The sign is handled apart because pow of a negative base with a fractional exponent is NaN.
    // With exponent 0.5, e = 0.625 gives x = 0.25, shaped 0.5, result 0.75.
    const float shaped = x > 0.0f ? std::pow(x, exponent) : -std::pow(-x, exponent);
    return (shaped + 1.0f) * 0.5f;
}

} // namespace kv
