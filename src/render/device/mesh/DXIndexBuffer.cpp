/*
 * Creates, fills and binds one 16-bit index buffer. allocate walks a chain of pools until one
 * accepts the buffer, upload packs 32-bit indices between a lock and an unlock, and select hands
 * the buffer to the state cache. The locked_ flag ties the locking steps together: it allows one
 * lock at a time and makes unlock do nothing without one.
 */
#include "render/device/mesh/DXIndexBuffer.h"

#include "core/log/Logger.h"
#include "platform/gfx/GfxIndexPacking.h"
#include "render/device/state/DeviceStateCache.h"

namespace kv {

using namespace platform;

bool DXIndexBuffer::allocate(const BufferDevice& device, int32_t count)
{
    if (buffer_) {
        logger().systemError("Can't allocate index buffer: deallocate first");
        (void)release();
    }
    indexCount_ = count;
    // Two bytes per 16-bit index, so 300 indices ask for 600 bytes.
    size_ = 2 * count;
    pool_ = device.noDetails ? GFX_POOL_MANAGED : GFX_POOL_DEFAULT;
    // Starts as a failure so that a missing device takes the same cleanup path as a refused
    // creation.
    GfxResult result = GFX_ERR_INVALID_CALL;
    if (device.device) {
        result = device.device->createIndexBuffer(size_, usage_, GFX_FORMAT_INDEX16, pool_, &buffer_);
        // When the first try already used the managed pool, repeating it is pointless and system
        // memory comes next.
        if (gfxFailed(result) && pool_ != GFX_POOL_MANAGED) {
            logger().systemError("Failed allocate index stream. move to MANAGED POOL");
            pool_ = GFX_POOL_MANAGED;
            result = device.device->createIndexBuffer(size_, usage_, GFX_FORMAT_INDEX16, pool_, &buffer_);
        }
        if (gfxFailed(result)) {
            logger().systemError("Failed allocate index stream. move to SYSMEM POOL");
            pool_ = GFX_POOL_SYSTEMMEM;
            result = device.device->createIndexBuffer(size_, usage_, GFX_FORMAT_INDEX16, pool_, &buffer_);
        }
    }
    if (gfxFailed(result)) {
        logger().error("Can't allocate index stream [%i bytes]: %s", size_, gfxResultText(result));
        size_ = 0;
        indexCount_ = 0;
        buffer_.reset();
        return false;
    }
    return true;
}

bool DXIndexBuffer::release()
{
    if (!buffer_)
        return false;
    // Clears locked_ as well; left set, it would make lock refuse the next buffer.
    unlock();
    buffer_.reset();
    return true;
}

void* DXIndexBuffer::lock(uint32_t flags)
{
    if (!buffer_ || locked_)
        return nullptr;
    void* data = nullptr;
    if (gfxFailed(buffer_->lock(0, 0, &data, flags)))
        return nullptr;
    locked_ = true;
    return data;
}

void DXIndexBuffer::unlock()
{
    if (!locked_)
        return;
    locked_ = false;
    // A buffer that will not unlock stays as it is; the next lock is refused
    // by the device and reported there.
    (void)buffer_->unlock();
}

bool DXIndexBuffer::upload(const uint32_t* source, uint32_t flags)
{
    void* data = lock(flags);
    if (!data)
        return false;
    const bool packed = gfxPackIndices16(source, indexCount_, static_cast<uint16_t*>(data));
    // Needed even when packing refuses the indices, or the buffer would stay locked.
    unlock();
    return packed;
}

bool DXIndexBuffer::select(DeviceStateCache& cache) const
{
    if (!buffer_)
        return false;
    cache.setIndices(buffer_.get());
    return true;
}

} // namespace kv
