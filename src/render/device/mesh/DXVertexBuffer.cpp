/*
 * Creates, fills and binds one vertex buffer. allocate settles usage and pool, records count,
 * stride and declaration, and tries further pools on failure. lock, lockRange and upload then give
 * write access, and select passes the recorded stride and declaration on with the buffer. The
 * locking methods share one locked_ flag, so a second lock is refused until unlock runs.
 */
#include "render/device/mesh/DXVertexBuffer.h"

#include "core/log/Logger.h"
#include "render/device/VideoDevice.h"
#include "render/device/state/DeviceStateCache.h"

#include <cstring>

namespace kv {

using namespace platform;

namespace {

// Tells whether a count is too large, and logs it if so: 65535 vertices pass, 65536 do not.
bool overLimit(int32_t count)
{
    if (count <= DXVertexBuffer::MAX_VERTICES)
        return false;
    logger().error("Vertex stream has OUT of vertex buffer limit [%i] (fixed pipeline support)",
        DXVertexBuffer::MAX_VERTICES);
    return true;
}

} // namespace

bool DXVertexBuffer::allocate(const BufferDevice& device, int32_t count, int32_t stride, int32_t declaration,
    uint32_t flags)
{
    // Tested before the old buffer is released, so a refused count leaves that buffer in place.
    if (overLimit(count))
        return false;
    if (buffer_) {
        logger().systemError("Vertex stream already allocated. Re-allocate");
        (void)release();
    }
    pool_ = GFX_POOL_DEFAULT;
    usage_ = GFX_USAGE_WRITEONLY;
    // With software processing the CPU reads the vertices, so the buffer goes to system memory and
    // is dynamic whatever flags says.
    if (device.vertexProcessing == VERTEX_PROCESSING_SOFTWARE) {
        usage_ = GFX_USAGE_DYNAMIC | GFX_USAGE_DONOTCLIP | GFX_USAGE_WRITEONLY;
        pool_ = GFX_POOL_SYSTEMMEM;
    } else {
        usage_ = (flags & FLAG_DYNAMIC) != 0 ? GFX_USAGE_DYNAMIC | GFX_USAGE_WRITEONLY
                                             : GFX_USAGE_WRITEONLY | GFX_USAGE_POINTS;
        if (device.vertexProcessing == VERTEX_PROCESSING_PURE_FIXED)
            pool_ = GFX_POOL_SYSTEMMEM;
    }
    vertexCount_ = count;
    stride_ = stride;
    declaration_ = declaration;
    size_ = count * stride;
    GfxResult result = GFX_ERR_INVALID_CALL;
    if (device.device) {
        result = device.device->createVertexBuffer(size_, usage_, pool_, &buffer_);
        // When system memory was the first choice, the managed pool is still tried next, and
        // system memory once more after it.
        if (gfxFailed(result) && pool_ != GFX_POOL_MANAGED) {
            logger().systemError("Failed allocate vertex stream. move to MANAGED POOL");
            pool_ = GFX_POOL_MANAGED;
            result = device.device->createVertexBuffer(size_, usage_, pool_, &buffer_);
        }
        if (gfxFailed(result)) {
            logger().systemError("Failed allocate vertex stream. move to SYSMEM POOL");
            pool_ = GFX_POOL_SYSTEMMEM;
            result = device.device->createVertexBuffer(size_, usage_, pool_, &buffer_);
        }
    }
    if (gfxFailed(result)) {
        logger().error("Can't allocate vertex stream [%i bytes]: %s", size_, gfxResultText(result));
        size_ = 0;
        buffer_.reset();
        return false;
    }
    return true;
}

bool DXVertexBuffer::release()
{
    if (!buffer_)
        return false;
    // Must come before the reset: it needs the buffer, and a locked_ left set would block the next
    // one.
    unlock();
    buffer_.reset();
    return true;
}

void* DXVertexBuffer::lock(uint32_t flags)
{
    return lockRange(0, 0, flags);
}

void* DXVertexBuffer::lockRange(int32_t offset, int32_t size, uint32_t flags)
{
    if (!buffer_ || locked_)
        return nullptr;
    // NOOVERWRITE promises that vertices still used by pending draws are left alone, so the device
    // need not wait for them. The flags of a buffer that is not dynamic pass through unchanged.
    if ((usage_ & GFX_USAGE_DYNAMIC) != 0 && (flags & GFX_LOCK_DISCARD) == 0)
        flags |= GFX_LOCK_NOOVERWRITE;
    void* data = nullptr;
    if (gfxFailed(buffer_->lock(offset, size, &data, flags)))
        return nullptr;
    locked_ = true;
    return data;
}

void DXVertexBuffer::unlock()
{
    if (!locked_)
        return;
    locked_ = false;
    // A buffer that will not unlock stays as it is; the next lock is refused
    // by the device and reported there.
    (void)buffer_->unlock();
}

bool DXVertexBuffer::upload(const void* source, uint32_t flags)
{
    if (overLimit(vertexCount_))
        return false;
    void* data = lock(flags);
    if (!data)
        return false;
    // Reads size_ bytes, the count times the stride given to allocate, so source must hold at
    // least that: 100 vertices of 32 bytes take 3200.
    std::memcpy(data, source, static_cast<size_t>(size_));
    unlock();
    return true;
}

bool DXVertexBuffer::select(DeviceStateCache& cache) const
{
    if (!buffer_)
        return logger().error(" DX Vertex stream not allocated");
    // Stride and declaration go along with the buffer, because the declaration's offsets only fit
    // records of the matching stride.
    cache.setStreamSource(buffer_.get(), stride_);
    cache.setDeclaration(declaration_);
    return true;
}

} // namespace kv
