// The renderer's owner of one 16-bit index buffer: created in the default
// pool (the managed one when the settings ask for no details) with the same
// fallbacks as vertex buffers, filled from 32-bit indices, and made the
// pending index buffer of the device state cache.
#pragma once

#include "platform/gfx/GfxDevice.h"
#include "render/device/mesh/BufferDevice.h"

#include <cstdint>
#include <memory>

namespace kv {

class DeviceStateCache;

class DXIndexBuffer {
public:
    explicit DXIndexBuffer(uint32_t usage = platform::GFX_USAGE_WRITEONLY) : usage_(usage) {}
    ~DXIndexBuffer() { (void)release(); }
    DXIndexBuffer(const DXIndexBuffer&) = delete;
    DXIndexBuffer& operator=(const DXIndexBuffer&) = delete;

    // Creates the buffer for `count` indices; false (logged) when no pool
    // takes it. An existing buffer is released first.
    [[nodiscard]] bool allocate(const BufferDevice& device, int32_t count);
    bool release();
    [[nodiscard]] void* lock(uint32_t flags);
    void unlock();
    // Stores indexCount() indices of `source` as 16 bits; a set with an index
    // that does not fit is refused whole (logged) and nothing is written.
    [[nodiscard]] bool upload(const uint32_t* source, uint32_t flags);
    // The buffer as the pending index buffer; false without one.
    bool select(DeviceStateCache& cache) const;

    bool allocated() const { return buffer_ != nullptr; }
    bool locked() const { return locked_; }
    platform::GfxPool pool() const { return pool_; }
    uint32_t usage() const { return usage_; }
    int32_t size() const { return size_; }
    int32_t indexCount() const { return indexCount_; }
    platform::GfxIndexBuffer* buffer() const { return buffer_.get(); }

private:
    bool locked_ = false;
    platform::GfxPool pool_ = platform::GFX_POOL_DEFAULT;
    uint32_t usage_ = platform::GFX_USAGE_WRITEONLY;
    std::unique_ptr<platform::GfxIndexBuffer> buffer_;
    int32_t size_ = 0;
    int32_t indexCount_ = 0;
};

} // namespace kv
