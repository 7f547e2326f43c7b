/*
 * Maps the layer's pixel formats to OpenGL storage through two switches, one for colour and one
 * for depth. Colour entries are built by plain(), swizzled() or compressed(), which differ in how
 * a sample is rearranged and whether the data stays in blocks. A format without an entry gives an
 * internal format of 0, which callers have to check before creating storage.
 */
#include "platform/gfx/gl/GlFormats.h"

namespace kv::platform {

namespace {

GlFormat plain(GLenum internalFormat, GLenum format, GLenum type)
{
    GlFormat result;
    result.internalFormat = internalFormat;
    result.format = format;
    result.type = type;
    return result;
}

GlFormat swizzled(GLenum internalFormat, GLenum format, GLenum type, GLint r, GLint g, GLint b, GLint a)
{
    GlFormat result = plain(internalFormat, format, type);
    result.swizzle[0] = r;
    result.swizzle[1] = g;
    result.swizzle[2] = b;
    result.swizzle[3] = a;
    return result;
}

GlFormat compressed(GLenum internalFormat, bool s3tc)
{
    // Without driver support the texture becomes ordinary 32-bit colour. A decoded 0xAARRGGBB
    // value lies in little-endian memory as B, G, R, A, which is what GL_BGRA with unsigned bytes
    // reads.
    if (!s3tc) {
        GlFormat result = plain(GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE);
        result.decompressed = true;
        return result;
    }
    GlFormat result;
    result.internalFormat = internalFormat;
    result.compressed = true;
    return result;
}

} // namespace

GlFormat glFormatOf(GfxFormat format, bool s3tc)
{
    switch (format) {
    case GFX_FORMAT_A8R8G8B8: return plain(GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE);
    // The fourth byte carries no alpha, so sampling returns 1 for it whatever the data holds.
    case GFX_FORMAT_X8R8G8B8: return swizzled(GL_RGB8, GL_BGRA, GL_UNSIGNED_BYTE, GL_RED, GL_GREEN, GL_BLUE, GL_ONE);
    case GFX_FORMAT_R8G8B8: return plain(GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE);
    case GFX_FORMAT_R5G6B5: return plain(GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5);
    case GFX_FORMAT_X1R5G5B5:
        // The storage keeps the top bit as alpha, and the swizzle hides it from shaders.
        return swizzled(GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, GL_RED, GL_GREEN, GL_BLUE, GL_ONE);
    case GFX_FORMAT_A1R5G5B5: return plain(GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV);
    case GFX_FORMAT_A4R4G4B4: return plain(GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV);
    // The single channel lives in red. A stored alpha of 0.5 samples as (0, 0, 0, 0.5).
    case GFX_FORMAT_A8: return swizzled(GL_R8, GL_RED, GL_UNSIGNED_BYTE, GL_ZERO, GL_ZERO, GL_ZERO, GL_RED);
    case GFX_FORMAT_L8: return swizzled(GL_R8, GL_RED, GL_UNSIGNED_BYTE, GL_RED, GL_RED, GL_RED, GL_ONE);
    case GFX_FORMAT_DXT1: return compressed(GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, s3tc);
    // DXT2 and DXT3 share one block layout and differ only in whether colour is premultiplied by
    // alpha, which GL does not record. The same holds for DXT4 and DXT5.
    case GFX_FORMAT_DXT2:
    case GFX_FORMAT_DXT3: return compressed(GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, s3tc);
    case GFX_FORMAT_DXT4:
    case GFX_FORMAT_DXT5: return compressed(GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, s3tc);
    default: return {};
    }
}

GLenum glDepthFormatOf(GfxFormat format)
{
    switch (format) {
    case GFX_FORMAT_D16: return GL_DEPTH_COMPONENT16;
    case GFX_FORMAT_D24X8: return GL_DEPTH_COMPONENT24;
    case GFX_FORMAT_D32: return GL_DEPTH_COMPONENT32;
    // GL has no 1- or 4-bit stencil; a wider one keeps every promise.
    case GFX_FORMAT_D15S1:
    case GFX_FORMAT_D24S8:
    case GFX_FORMAT_D24X4S4: return GL_DEPTH24_STENCIL8;
    default: return 0;
    }
}

bool glHasStencil(GfxFormat format)
{
    // This works because every format with stencil bits maps to the one combined storage; a colour
    // format gives 0 and so false.
    return glDepthFormatOf(format) == GL_DEPTH24_STENCIL8;
}

} // namespace kv::platform
