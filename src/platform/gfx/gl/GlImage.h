// One OpenGL texture object (2D or cube) and the moving of pixels between its
// levels and CPU memory laid out as the layer lays surfaces out (row 0 on top,
// the format's pitch). Uploads keep rows in memory order, so texture
// coordinate v = 0 samples the first row, as the game's data expects.
#pragma once

#include "platform/gfx/GfxResource.h"
#include "platform/gfx/GfxSurfaceMemory.h"
#include "platform/gfx/gl/GlFormats.h"

namespace kv::platform {

class GlImage {
public:
    // faces 1 makes a 2D texture, 6 a cube map.
    GlImage(std::shared_ptr<GfxDeviceLink> link, GfxFormat format, const GlFormat& gl, int32_t width, int32_t height,
        int32_t levels, int32_t faces);
    ~GlImage();
    GlImage(const GlImage&) = delete;
    GlImage& operator=(const GlImage&) = delete;

    bool valid() const { return name_ != 0; }
    GLuint name() const { return name_; }
    GLenum target() const { return faces_ == 6 ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D; }
    GfxFormat format() const { return format_; }
    const GlFormat& gl() const { return gl_; }
    int32_t levels() const { return levels_; }
    int32_t width(int32_t level) const { return gfxMipSize(width_, level); }
    int32_t height(int32_t level) const { return gfxMipSize(height_, level); }

    // Sends pixel rows [firstRow, endRow) of a level (whole block rows when
    // compressed) from memory holding the whole level.
    void upload(int32_t face, int32_t level, const GfxSurfaceMemory& memory, int32_t firstRow, int32_t endRow) const;
    // Reads a whole level into memory; false when the pixels cannot be read
    // back (blocks decoded on the CPU).
    [[nodiscard]] bool download(int32_t face, int32_t level, GfxSurfaceMemory& memory) const;
    // Attaches a level (and face) to a framebuffer attachment point.
    void attach(GLuint framebuffer, GLenum attachment, int32_t face, int32_t level) const;
    void generateMipmaps() const;

private:
    std::shared_ptr<GfxDeviceLink> link_;
    GfxFormat format_;
    GlFormat gl_;
    int32_t width_;
    int32_t height_;
    int32_t levels_;
    int32_t faces_;
    GLuint name_ = 0;
};

} // namespace kv::platform
