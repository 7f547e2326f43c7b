#include "platform/gfx/GfxBufferStorage.h"

namespace kv::platform {

GfxResult GfxBufferStorage::lock(int32_t offset, int32_t size, void** data)
{
    if (!data) {
        return GFX_ERR_INVALID_CALL;
    }
    *data = nullptr;
    const int64_t total = static_cast<int64_t>(bytes_.size());
    if (locked_ || offset < 0 || size < 0 || offset > total) {
        return GFX_ERR_INVALID_CALL;
    }
    const int64_t length = size == 0 ? total - offset : size;
    if (offset + length > total) {
        return GFX_ERR_INVALID_CALL;
    }
    locked_ = true;
    lockOffset_ = offset;
    lockSize_ = static_cast<int32_t>(length);
    *data = bytes_.data() + offset;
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
