// How each format of the layer is stored in OpenGL: internal format, the
// client layout that matches our memory layout byte for byte, and the swizzle
// that makes single-channel formats sample as they should (A8 as alpha, L8 as
// grey).
#pragma once

#include "platform/gfx/GfxFormat.h"
#include "platform/gfx/gl/GlApi.h"

namespace kv::platform {

struct GlFormat {
    GLenum internalFormat = 0; // 0: not storable
    GLenum format = 0;         // client format for uploads and readback
    GLenum type = 0;
    GLint swizzle[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
    bool compressed = false;
    bool decompressed = false; // blocks decoded on the CPU into 0xAARRGGBB
};

// s3tc: whether the driver takes DXT blocks; without it they are decoded.
GlFormat glFormatOf(GfxFormat format, bool s3tc);

// Depth-stencil storage; 0 for a format that is not a depth format.
GLenum glDepthFormatOf(GfxFormat format);
bool glHasStencil(GfxFormat format);

} // namespace kv::platform
