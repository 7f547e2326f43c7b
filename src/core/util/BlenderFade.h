// One ramp of a fade envelope: from `from` to `to` at `rate` (1 / blend time),
// shaped by `exponent` (1 / curve coefficient; 1 is linear).
#pragma once

namespace kv {

struct BlenderFade {
    static constexpr double INSTANT_RATE = -1.0;
    static constexpr float MAX_CURVE = 20.0f;

    double rate = 0.0;
    float exponent = 1.0f;
    float from = 0.0f;
    float to = 0.0f;

    // rate = 1 / blendTime (instant for 0); exponent = 1 / curve (a curve of 0
    // is linear). A curve
    // outside 0..20 (or not a number) is logged and made linear, and the call
    // fails with rate, from and to already stored.
    bool set(float curve, float fromValue, float toValue, double blendTime);

    // Shapes a ramp position e in 0..1: x = 2e - 1, x' = sign(x) |x|^exponent,
    // back to (x' + 1) / 2. Steep in the middle for exponents below 1, flat
    // there above 1.
    float shape(float e) const;
};

} // namespace kv
