// The pixels of one surface in CPU memory, laid out top row first with the
// format's pitch, with rectangle locking: bounds and block alignment checked,
// one lock at a time, the locked rows reported when the lock ends.
#pragma once

#include "platform/gfx/GfxResult.h"
#include "platform/gfx/GfxTypes.h"

#include <vector>

namespace kv::platform {

class GfxSurfaceMemory {
public:
    GfxSurfaceMemory(GfxFormat format, int32_t width, int32_t height);

    GfxFormat format() const { return format_; }
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    int32_t pitch() const { return pitch_; }
    int32_t rowCount() const { return rowCount_; }
    bool isLocked() const { return locked_; }
    const GfxRect& lockedRect() const { return lockedRect_; }

    GfxResult lockRect(GfxLockedRect* locked, const GfxRect* rect);
    GfxResult unlockRect();
    // Checks a rectangle against the surface (null means whole); compressed
    // formats need 4-aligned edges except at the surface's own edge.
    bool validRect(const GfxRect* rect, GfxRect* resolved) const;

    uint8_t* data() { return bytes_.data(); }
    const uint8_t* data() const { return bytes_.data(); }
    size_t byteCount() const { return bytes_.size(); }

private:
    GfxFormat format_;
    int32_t width_;
    int32_t height_;
    int32_t pitch_;
    int32_t rowCount_;
    std::vector<uint8_t> bytes_;
    bool locked_ = false;
    GfxRect lockedRect_;
};

} // namespace kv::platform
