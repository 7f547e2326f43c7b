// The fixed conversions of the 1024 x 768 virtual screen the 2D layer and
// the full-screen passes draw on, in row-vector form:
// - the screen quad: the unit quad (corners +-0.5) scaled to the screen and
//   centred on it;
// - virtual screen to clip space, y pointing down;
// - the half-pixel shift that puts pixel centres where the rasterizer
//   samples them.
#pragma once

#include "core/math/Matrix4.h"

namespace kv {

inline constexpr float VIRTUAL_SCREEN_WIDTH = 1024.0f;
inline constexpr float VIRTUAL_SCREEN_HEIGHT = 768.0f;

const Matrix4& screenQuadTransform();
const Matrix4& virtualScreenToClip();
const Matrix4& halfPixelOffset();

} // namespace kv
