// The renderer's owner of one vertex buffer: it chooses the usage and the
// pool from how the device processes vertices, falls back to the managed
// pool and then to system memory when creation fails, fills the buffer
// through a lock, and makes it the pending stream source of the device state
// cache, which sets it on the device at the next committed draw.
//
// A dynamic buffer is locked with NOOVERWRITE added unless the caller asks
// for DISCARD: a per-frame refresh writes where no draw still reads.
#pragma once

#include "platform/gfx/GfxDevice.h"
#include "render/device/mesh/BufferDevice.h"

#include <cstdint>
#include <memory>

namespace kv {

class DeviceStateCache;

class DXVertexBuffer {
public:
    // At most this many vertices: 16-bit indices reach no further.
    static constexpr int32_t MAX_VERTICES = 0xFFFF;
    // Bit of allocate's flags that asks for a dynamic buffer.
    static constexpr uint32_t FLAG_DYNAMIC = 2;

    DXVertexBuffer() = default;
    ~DXVertexBuffer() { (void)release(); }
    DXVertexBuffer(const DXVertexBuffer&) = delete;
    DXVertexBuffer& operator=(const DXVertexBuffer&) = delete;

    // Creates the buffer for `count` vertices of `stride` bytes drawn with
    // the declaration of format `declaration`; false (logged) when the count
    // is over the limit or no pool takes it. An existing buffer is released
    // first.
    [[nodiscard]] bool allocate(const BufferDevice& device, int32_t count, int32_t stride, int32_t declaration,
        uint32_t flags);
    // Unlocks and releases the buffer; false when there was none.
    bool release();
    // The whole buffer, or null without a buffer, when it is locked already,
    // or when the lock fails.
    [[nodiscard]] void* lock(uint32_t flags);
    // `size` bytes from byte `offset` (0: to the end), the only bytes the
    // unlock sends to the device; null as for lock, and for a range outside
    // the buffer.
    [[nodiscard]] void* lockRange(int32_t offset, int32_t size, uint32_t flags);
    void unlock();
    // Copies size() bytes from `source` into the whole buffer.
    [[nodiscard]] bool upload(const void* source, uint32_t flags);
    // The buffer, its stride and its declaration as the pending stream 0;
    // false (logged) without a buffer.
    [[nodiscard]] bool select(DeviceStateCache& cache) const;

    bool allocated() const { return buffer_ != nullptr; }
    bool locked() const { return locked_; }
    platform::GfxPool pool() const { return pool_; }
    uint32_t usage() const { return usage_; }
    int32_t size() const { return size_; }
    int32_t declaration() const { return declaration_; }
    int32_t stride() const { return stride_; }
    int32_t vertexCount() const { return vertexCount_; }
    platform::GfxVertexBuffer* buffer() const { return buffer_.get(); }

private:
    bool locked_ = false;
    platform::GfxPool pool_ = platform::GFX_POOL_DEFAULT;
    uint32_t usage_ = platform::GFX_USAGE_WRITEONLY;
    std::unique_ptr<platform::GfxVertexBuffer> buffer_;
    int32_t size_ = 0;
    int32_t declaration_ = 0;
    int32_t stride_ = 0;
    int32_t vertexCount_ = 0;
};

} // namespace kv
