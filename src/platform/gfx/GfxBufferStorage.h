// The bytes of a buffer as the CPU sees them, with the lock bookkeeping every
// backend shares: range checks, one lock at a time, and the range to upload
// when the lock ends. The bytes start as zeros taken from the system as
// they are touched: a large buffer that is only ever partly written (the 2D
// batch's, a ring of which a frame fills a little) costs the memory of the
// part written, not of its whole size.
#pragma once

#include "platform/gfx/GfxResult.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace kv::platform {

class GfxBufferStorage {
public:
    // Throws std::bad_alloc when the memory cannot be had.
    explicit GfxBufferStorage(int32_t size);

    int32_t size() const { return size_; }
    bool isLocked() const { return locked_; }
    // size 0 means "to the end". Refuses a second lock and a range outside.
    GfxResult lock(int32_t offset, int32_t size, void** data);
    // Ends the lock; the range it covered is reported for upload.
    GfxResult unlock(int32_t* offset, int32_t* size);

    // Changes with every lock (the only way to write the bytes), and no two
    // storages ever share one: a reader may keep what it worked out from the
    // bytes for as long as the storage and its generation stay the same.
    uint64_t generation() const { return generation_; }

    const uint8_t* data() const { return bytes_.get(); }
    uint8_t* data() { return bytes_.get(); }

private:
    struct FreeBytes {
        void operator()(uint8_t* bytes) const { std::free(bytes); }
    };

    std::unique_ptr<uint8_t, FreeBytes> bytes_;
    int32_t size_ = 0;
    bool locked_ = false;
    int32_t lockOffset_ = 0;
    int32_t lockSize_ = 0;
    uint64_t generation_ = 0;
};

} // namespace kv::platform
