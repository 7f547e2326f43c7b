/*
 * Keeps a surface's pixels in one zero-filled byte vector and hands out pointers into it. The
 * constructor fixes pitch, row count and size; lockRect then turns an area accepted by validRect
 * into an address. unlockRect clears just the flag, so lockedRect still names the area that was
 * released.
 */
#include "platform/gfx/GfxSurfaceMemory.h"

namespace kv::platform {

GfxSurfaceMemory::GfxSurfaceMemory(GfxFormat format, int32_t width, int32_t height)
    : format_(format), width_(width), height_(height), pitch_(gfxRowPitch(format, width)),
      rowCount_(gfxRowCount(format, height))
{
    const int64_t bytes = gfxSurfaceBytes(format, width, height);
    bytes_.assign(bytes > 0 ? static_cast<size_t>(bytes) : 0, 0);
}

bool GfxSurfaceMemory::validRect(const GfxRect* rect, GfxRect* resolved) const
{
    const GfxRect whole {0, 0, width_, height_};
    const GfxRect area = rect ? *rect : whole;
    if (area.left < 0 || area.top < 0 || area.right > width_ || area.bottom > height_ || area.empty()) {
        return false;
    }
    if (gfxIsCompressed(format_)) {
        const bool leftOk = area.left % 4 == 0;
        const bool topOk = area.top % 4 == 0;
        // The last block may be partial: right edge 6 passes on a surface 6 wide but fails on one
        // 8 wide.
        const bool rightOk = area.right % 4 == 0 || area.right == width_;
        const bool bottomOk = area.bottom % 4 == 0 || area.bottom == height_;
        if (!leftOk || !topOk || !rightOk || !bottomOk) {
            return false;
        }
    }
    *resolved = area;
    return true;
}

GfxResult GfxSurfaceMemory::lockRect(GfxLockedRect* locked, const GfxRect* rect)
{
    if (!locked) {
        return GFX_ERR_INVALID_CALL;
    }
    *locked = {};
    GfxRect area;
    // An empty buffer is refused here, before any pointer is formed from it.
    if (locked_ || bytes_.empty() || !validRect(rect, &area)) {
        return GFX_ERR_INVALID_CALL;
    }
    const GfxFormatInfo& info = gfxFormatInfo(format_);
    const bool compressed = gfxIsCompressed(format_);
    // Compressed data is addressed in 4x4 blocks: top 8 is block row 2, and left 4 starts one
    // blockBytes in.
    const int64_t row = compressed ? area.top / 4 : area.top;
    const int64_t column = compressed ? (area.left / 4) * info.blockBytes : static_cast<int64_t>(area.left) * info.blockBytes;
    locked->pitch = pitch_;
    locked->bits = bytes_.data() + row * pitch_ + column;
    locked_ = true;
    lockedRect_ = area;
    return GFX_OK;
}

GfxResult GfxSurfaceMemory::unlockRect()
{
    if (!locked_) {
        return GFX_ERR_INVALID_CALL;
    }
    locked_ = false;
    return GFX_OK;
}

} // namespace kv::platform
