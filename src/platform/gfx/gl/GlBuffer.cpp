#include "platform/gfx/gl/GlBuffer.h"

namespace kv::platform {

namespace {

GLenum usageHint(uint32_t usage)
{
    return (usage & GFX_USAGE_DYNAMIC) != 0 ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
}

} // namespace

GlBufferObject::GlBufferObject(std::shared_ptr<GfxDeviceLink> link, const GfxBufferDesc& desc)
    : link_(std::move(link)), desc_(desc), storage_(desc.size)
{
    glCreateBuffers(1, &name_);
    glNamedBufferData(name_, desc_.size, storage_.data(), usageHint(desc_.usage));
}

GlBufferObject::~GlBufferObject()
{
    if (link_->owner && name_ != 0) {
        glDeleteBuffers(1, &name_);
    }
}

GfxResult GlBufferObject::lock(int32_t offset, int32_t size, void** data, uint32_t flags)
{
    const GfxResult result = storage_.lock(offset, size, data);
    if (gfxSucceeded(result)) {
        lockFlags_ = flags;
    }
    return result;
}

GfxResult GlBufferObject::unlock()
{
    int32_t offset = 0;
    int32_t size = 0;
    const GfxResult result = storage_.unlock(&offset, &size);
    if (gfxFailed(result) || !link_->owner || (lockFlags_ & GFX_LOCK_READONLY) != 0) {
        return result;
    }
    if ((lockFlags_ & GFX_LOCK_DISCARD) != 0) {
        // The old contents go: the driver hands out a fresh store while the
        // draws queued on the old one still read it, and only what this lock
        // wrote travels.
        glNamedBufferData(name_, desc_.size, nullptr, usageHint(desc_.usage));
    }
    if (size > 0) {
        glNamedBufferSubData(name_, offset, size, storage_.data() + offset);
    }
    return result;
}

} // namespace kv::platform
