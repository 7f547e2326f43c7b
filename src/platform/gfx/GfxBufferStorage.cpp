/*
 * Hands out one range of a CPU-side byte block at a time. lock checks the range, remembers it and
 * takes a new generation number; unlock gives the remembered range back, so the caller knows which
 * bytes to upload.
 */
#include "platform/gfx/GfxBufferStorage.h"

#include <atomic>
#include <new>

namespace kv::platform {

namespace {

uint64_t nextStorageGeneration()
{
    static std::atomic<uint64_t> generations {0};
    // Relaxed order is enough, since the numbers need only be unique, not ordered against other
    // memory.
    return generations.fetch_add(1, std::memory_order_relaxed) + 1;
}

} // namespace

GfxBufferStorage::GfxBufferStorage(int32_t size) : size_(size > 0 ? size : 0), generation_(nextStorageGeneration())
{
    // calloc, not a zero-filled vector: the allocator hands out pages the
    // system zeroes on first touch instead of writing every byte now.
    bytes_.reset(static_cast<uint8_t*>(std::calloc(static_cast<size_t>(size_ > 0 ? size_ : 1), 1)));
    if (!bytes_) {
        throw std::bad_alloc();
    }
}

GfxResult GfxBufferStorage::lock(int32_t offset, int32_t size, void** data)
{
    if (!data) {
        return GFX_ERR_INVALID_CALL;
    }
    *data = nullptr;
    const int64_t total = size_;
    if (locked_ || offset < 0 || size < 0 || offset > total) {
        return GFX_ERR_INVALID_CALL;
    }
    // In 256 bytes, offset 96 with size 0 locks the remaining 160; offset 256 with size 0 is
    // accepted as an empty range.
    const int64_t length = size == 0 ? total - offset : size;
    if (offset + length > total) {
        return GFX_ERR_INVALID_CALL;
    }
    locked_ = true;
    generation_ = nextStorageGeneration();
    lockOffset_ = offset;
    lockSize_ = static_cast<int32_t>(length);
    *data = bytes_.get() + offset;
    return GFX_OK;
}

GfxResult GfxBufferStorage::unlock(int32_t* offset, int32_t* size)
{
    if (!locked_) {
        return GFX_ERR_INVALID_CALL;
    }
    locked_ = false;
    *offset = lockOffset_;
    *size = lockSize_;
    return GFX_OK;
}

} // namespace kv::platform
