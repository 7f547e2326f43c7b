// The bytes of a buffer as the CPU sees them, with the lock bookkeeping every
// backend shares: range checks, one lock at a time, and the range to upload
// when the lock ends.
#pragma once

#include "platform/gfx/GfxResult.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kv::platform {

class GfxBufferStorage {
public:
    explicit GfxBufferStorage(int32_t size) : bytes_(static_cast<size_t>(size > 0 ? size : 0)) {}

    int32_t size() const { return static_cast<int32_t>(bytes_.size()); }
    bool isLocked() const { return locked_; }
    // size 0 means "to the end". Refuses a second lock and a range outside.
    GfxResult lock(int32_t offset, int32_t size, void** data);
    // Ends the lock; the range it covered is reported for upload.
    GfxResult unlock(int32_t* offset, int32_t* size);

    const uint8_t* data() const { return bytes_.data(); }
    uint8_t* data() { return bytes_.data(); }

private:
    std::vector<uint8_t> bytes_;
    bool locked_ = false;
    int32_t lockOffset_ = 0;
    int32_t lockSize_ = 0;
};

} // namespace kv::platform
