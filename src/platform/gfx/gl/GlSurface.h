// A surface of the GL backend: a level (and face) of a GL texture, or a
// renderbuffer for multisampled colour and for depth-stencil buffers. Locking
// a texture level reads it into CPU memory and sends the locked rows back on
// unlock.
#pragma once

#include "platform/gfx/GfxSurface.h"
#include "platform/gfx/gl/GlImage.h"

#include <memory>

namespace kv::platform {

class GlSurface final : public GfxSurface {
public:
    // A level of an image owned elsewhere (a texture).
    GlSurface(std::shared_ptr<GfxDeviceLink> link, const GfxSurfaceDesc& desc, GlImage* image, int32_t face,
        int32_t level, bool lockable);
    // A stand-alone colour surface with an image of its own.
    GlSurface(std::shared_ptr<GfxDeviceLink> link, const GfxSurfaceDesc& desc, std::unique_ptr<GlImage> image,
        bool lockable);
    // A renderbuffer it owns.
    GlSurface(std::shared_ptr<GfxDeviceLink> link, const GfxSurfaceDesc& desc, GLuint renderbuffer);
    ~GlSurface() override;

    GfxSurfaceDesc desc() const override { return desc_; }
    GfxResult lockRect(GfxLockedRect* locked, const GfxRect* rect, uint32_t flags) override;
    GfxResult unlockRect() override;

    GlImage* image() const { return image_; }
    int32_t face() const { return face_; }
    int32_t level() const { return level_; }
    bool isRenderbuffer() const { return renderbuffer_ != 0; }
    void attach(GLuint framebuffer, GLenum attachment) const;
    // Reads the whole surface into memory of the same size and format.
    [[nodiscard]] bool readInto(GfxSurfaceMemory& memory) const;
    // Called by the owner after level 0 changed.
    void setOnUnlock(void (*callback)(const GlImage&)) { onUnlock_ = callback; }

private:
    std::shared_ptr<GfxDeviceLink> link_;
    GfxSurfaceDesc desc_;
    std::unique_ptr<GlImage> ownImage_;
    GlImage* image_ = nullptr;
    int32_t face_ = 0;
    int32_t level_ = 0;
    GLuint renderbuffer_ = 0;
    bool lockable_ = false;
    // CPU copy while locked; kept for formats whose blocks GL cannot return.
    std::unique_ptr<GfxSurfaceMemory> staging_;
    bool readOnly_ = false;
    void (*onUnlock_)(const GlImage&) = nullptr;
};

} // namespace kv::platform
