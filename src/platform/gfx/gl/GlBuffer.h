// Vertex and index buffers of the GL backend: a GL buffer object with a CPU
// copy that locks write into; unlocking sends the locked range (a discarding
// lock orphans the old storage first, so draws still reading it are not
// waited for).
#pragma once

#include "platform/gfx/GfxBufferStorage.h"
#include "platform/gfx/GfxBuffers.h"
#include "platform/gfx/gl/GlApi.h"

namespace kv::platform {

class GlBufferObject {
public:
    GlBufferObject(std::shared_ptr<GfxDeviceLink> link, const GfxBufferDesc& desc);
    ~GlBufferObject();
    GlBufferObject(const GlBufferObject&) = delete;
    GlBufferObject& operator=(const GlBufferObject&) = delete;

    GLuint name() const { return name_; }
    const GfxBufferDesc& desc() const { return desc_; }
    const GfxBufferStorage& storage() const { return storage_; }
    GfxResult lock(int32_t offset, int32_t size, void** data, uint32_t flags);
    GfxResult unlock();

private:
    std::shared_ptr<GfxDeviceLink> link_;
    GfxBufferDesc desc_;
    GfxBufferStorage storage_;
    void upload(int32_t offset, int32_t size);

    GLuint name_ = 0;
    uint32_t lockFlags_ = 0;
    // Bytes of the driver's store behind name_: the whole buffer, or less
    // after a discard (see unlock).
    int32_t storeSize_ = 0;
};

template <class Base>
class GlBuffer final : public Base {
public:
    GlBuffer(std::shared_ptr<GfxDeviceLink> link, const GfxBufferDesc& desc) : Base(link), object_(link, desc) {}

    GfxBufferDesc desc() const override { return object_.desc(); }
    bool isLocked() const override { return object_.storage().isLocked(); }
    GfxResult lock(int32_t offset, int32_t size, void** data, uint32_t flags) override
    {
        return object_.lock(offset, size, data, flags);
    }
    GfxResult unlock() override { return object_.unlock(); }

    const GlBufferObject& object() const { return object_; }

private:
    GlBufferObject object_;
};

using GlVertexBuffer = GlBuffer<GfxVertexBuffer>;
using GlIndexBuffer = GlBuffer<GfxIndexBuffer>;

} // namespace kv::platform
