// The view and projection that map the 1024 x 768 virtual screen, in pixels
// with y down, onto clip space. The projection's half-pixel shift puts pixel
// centres where the rasterizer samples them.
#pragma once

#include "platform/gfx/GfxTypes.h"

namespace kv {

const platform::GfxMatrix& screenViewMatrix();
const platform::GfxMatrix& screenProjectionMatrix();

} // namespace kv
