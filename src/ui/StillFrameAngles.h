// Items are turned in degrees; the maths below them works in radians.
#pragma once

namespace kv {

inline constexpr float RADIANS_PER_DEGREE = 0.017453292f;

} // namespace kv
