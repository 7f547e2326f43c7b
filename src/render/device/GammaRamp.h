// The gamma ramp of full-screen play from the brightness setting g (-1..1,
// 0 the identity, positive brighter): each of the 256 levels of red, green
// and blue alike becomes 65535 x (i / 255)^e, truncated, with e = 1 - 2g but
// at least 0.1.
#pragma once

#include "platform/gfx/GfxTypes.h"

namespace kv {

// The exponent for a brightness; the setting comes from setup.ini and from
// scripts, and one that is not a number counts as 0.
double gammaExponent(float gamma);
platform::GfxGammaRamp gammaRampFor(float gamma);

} // namespace kv
