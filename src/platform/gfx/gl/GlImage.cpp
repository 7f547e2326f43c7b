/*
 * Owns a GL texture and copies pixels between it and CPU surfaces, using calls that name the
 * texture directly and so leave the texture bindings alone. The constructor allocates all levels
 * at once, and upload(), download(), attach() and generateMipmaps() then work on that fixed
 * storage. Six faces mean a cube map, whose faces these calls address as layers.
 */
#include "platform/gfx/gl/GlImage.h"

#include "platform/gfx/GfxDxtDecoder.h"

#include <algorithm>

namespace kv::platform {

GlImage::GlImage(std::shared_ptr<GfxDeviceLink> link, GfxFormat format, const GlFormat& gl, int32_t width,
    int32_t height, int32_t levels, int32_t faces)
    : link_(std::move(link)), format_(format), gl_(gl), width_(width), height_(height), levels_(levels), faces_(faces)
{
    glCreateTextures(target(), 1, &name_);
    // This storage is immutable: size, format and level count cannot change later. For a cube map
    // the one call allocates all six faces.
    glTextureStorage2D(name_, levels_, gl_.internalFormat, width_, height_);
    glTextureParameteri(name_, GL_TEXTURE_BASE_LEVEL, 0);
    glTextureParameteri(name_, GL_TEXTURE_MAX_LEVEL, levels_ - 1);
    glTextureParameteriv(name_, GL_TEXTURE_SWIZZLE_RGBA, gl_.swizzle);
}

GlImage::~GlImage()
{
    // The name is deleted only while the link still has an owner; otherwise no GL call is made.
    if (link_->owner && name_ != 0) {
        glDeleteTextures(1, &name_);
    }
}

void GlImage::upload(int32_t face, int32_t level, const GfxSurfaceMemory& memory, int32_t firstRow,
    int32_t endRow) const
{
    const int32_t levelWidth = width(level);
    const int32_t levelHeight = height(level);
    const bool blocks = gfxIsCompressed(format_);
    // Blocks cover 4 x 4 pixels, so a partial range grows to whole block rows. Rows 5 to 6 become
    // 4 to 8, and on a level 2 pixels high the end is cut to 2, as GL requires at the edge.
    const int32_t y0 = blocks ? (firstRow / 4) * 4 : firstRow;
    const int32_t y1 = std::min(blocks ? ((endRow + 3) / 4) * 4 : endRow, levelHeight);
    if (y1 <= y0) {
        return;
    }
    // For compressed formats the pitch is the size of one row of blocks, so the offset counts
    // block rows: y0 = 8 skips two pitches.
    const uint8_t* rows = memory.data() + static_cast<size_t>(blocks ? y0 / 4 : y0) * static_cast<size_t>(memory.pitch());
    const GLint zFace = faces_ == 6 ? face : 0;
    if (gl_.compressed) {
        // Rounding up counts a cut block row in full, so a level 2 pixels high still sends one
        // pitch.
        const GLsizei bytes = static_cast<GLsizei>(((y1 - y0 + 3) / 4) * memory.pitch());
        if (faces_ == 6) {
            glCompressedTextureSubImage3D(name_, level, 0, y0, zFace, levelWidth, y1 - y0, 1, gl_.internalFormat,
                bytes, rows);
        } else {
            glCompressedTextureSubImage2D(name_, level, 0, y0, levelWidth, y1 - y0, gl_.internalFormat, bytes, rows);
        }
        return;
    }
    // Declared outside the branch so the decoded pixels live until the upload below has read them.
    std::vector<uint32_t> decoded;
    const void* pixels = rows;
    if (gl_.decompressed) {
        decoded = gfxDecodeDxt(format_, rows, levelWidth, y1 - y0);
        pixels = decoded.data();
    }
    if (faces_ == 6) {
        // The pitch is not passed on: GL steps between rows by the width, the pixel type and its
        // current unpack alignment.
        glTextureSubImage3D(name_, level, 0, y0, zFace, levelWidth, y1 - y0, 1, gl_.format, gl_.type, pixels);
    } else {
        glTextureSubImage2D(name_, level, 0, y0, levelWidth, y1 - y0, gl_.format, gl_.type, pixels);
    }
}

bool GlImage::download(int32_t face, int32_t level, GfxSurfaceMemory& memory) const
{
    // The texture holds decoded colours while the caller's memory is laid out for blocks, so there
    // is nothing to copy straight back.
    if (gl_.decompressed) {
        return false;
    }
    const GLint zFace = faces_ == 6 ? face : 0;
    // GL is given the size of the buffer and raises an error instead of writing past it.
    const auto size = static_cast<GLsizei>(memory.byteCount());
    if (gl_.compressed) {
        glGetCompressedTextureSubImage(name_, level, 0, 0, zFace, width(level), height(level), 1, size, memory.data());
    } else {
        glGetTextureSubImage(name_, level, 0, 0, zFace, width(level), height(level), 1, gl_.format, gl_.type, size,
            memory.data());
    }
    return true;
}

void GlImage::attach(GLuint framebuffer, GLenum attachment, int32_t face, int32_t level) const
{
    if (faces_ == 6) {
        // Attaching by layer selects a single face; the other call would attach the whole cube as
        // a layered target.
        glNamedFramebufferTextureLayer(framebuffer, attachment, name_, level, face);
    } else {
        glNamedFramebufferTexture(framebuffer, attachment, name_, level);
    }
}

void GlImage::generateMipmaps() const
{
    if (levels_ > 1) {
        glGenerateTextureMipmap(name_);
    }
}

} // namespace kv::platform
