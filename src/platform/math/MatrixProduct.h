// The product of two 4 x 4 matrices stored row by row, for the engine's
// matrices and the device's alike: a point p (a row vector) becomes
// p × a × b. `out` may be `a` but not `b`: b is read before anything is
// written.
#pragma once

#include <span>

namespace kv::platform {

void multiplyRowMajor4x4(std::span<const float, 16> a, std::span<const float, 16> b, std::span<float, 16> out);

} // namespace kv::platform
