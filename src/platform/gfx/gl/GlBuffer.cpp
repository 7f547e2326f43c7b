#include "platform/gfx/gl/GlBuffer.h"

#include <algorithm>

namespace kv::platform {

namespace {

GLenum usageHint(uint32_t usage)
{
    return (usage & GFX_USAGE_DYNAMIC) != 0 ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
}

// The smallest store a discard starts: a few hundred 2D quads.
constexpr int32_t MIN_DISCARDED_STORE = 64 * 1024;

int32_t storeSizeFor(int32_t end, int32_t bufferSize)
{
    int32_t size = MIN_DISCARDED_STORE;
    while (size < end && size < bufferSize / 2) {
        size *= 2;
    }
    return std::min(std::max(size, end), bufferSize);
}

} // namespace

GlBufferObject::GlBufferObject(std::shared_ptr<GfxDeviceLink> link, const GfxBufferDesc& desc)
    : link_(std::move(link)), desc_(desc), storage_(desc.size)
{
    glCreateBuffers(1, &name_);
    // A dynamic buffer's store starts as small as a discard's and grows with
    // what is written (filled from the copy kept here, so what was never
    // written still reads as zeros): the software driver allocates and fills
    // the whole store at once, and the 2D batch's 2 MB buffer is mostly
    // never written before its first discard.
    storeSize_ = (desc_.usage & GFX_USAGE_DYNAMIC) != 0 ? storeSizeFor(0, desc_.size) : desc_.size;
    glNamedBufferData(name_, storeSize_, storage_.data(), usageHint(desc_.usage));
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
        // wrote travels. The fresh store is only as big as what is written
        // so far (it grows as appends follow): a software driver allocates
        // and clears every new store, and the batch discards its 2 MB buffer
        // at each change of material.
        storeSize_ = storeSizeFor(offset + size, desc_.size);
        glNamedBufferData(name_, storeSize_, nullptr, usageHint(desc_.usage));
    }
    if (size > 0) {
        upload(offset, size);
    }
    return result;
}

void GlBufferObject::upload(int32_t offset, int32_t size)
{
    const int32_t end = offset + size;
    if (end > storeSize_) {
        // A bigger store, filled from the copy kept here: it holds everything
        // written since the discard that made the smaller one.
        storeSize_ = storeSizeFor(end, desc_.size);
        glNamedBufferData(name_, storeSize_, storage_.data(), usageHint(desc_.usage));
        return;
    }
    glNamedBufferSubData(name_, offset, size, storage_.data() + offset);
}

} // namespace kv::platform
