/*
 * Cuts the target into square slots and hands them out in the order made, largest first; resize
 * must come before build, and both drop every slot, so pointers from allocate end there.
 */
#include "render/pass/shadow/ShadowAtlas.h"

namespace kv {

void ShadowAtlas::resize(int32_t width, int32_t height)
{
    slots_.clear();
    width_ = width;
    height_ = height;
}

void ShadowAtlas::build(int32_t minItem)
{
    slots_.clear();
    // A minimum below 1 would let the size halve to 0 and the loops never end.
    if (minItem < 1 || width_ <= 0 || height_ <= 0)
        return;
    const float w = static_cast<float>(width_);
    const float h = static_cast<float>(height_);
    int32_t start = 0;
    int32_t span = width_;
    int32_t index = 0;
    // At 1024 by 512 with a minimum of 64 this makes 4 slots of 256, 8 of 128 and 32 of 64.
    for (int32_t size = height_ / 2; size >= minItem; size /= 2) {
        // The last level fills every column left.
        const int32_t columns = size == minItem ? span : span / 2;
        for (int32_t x = start; x + size <= start + columns; x += size) {
            for (int32_t y = 0; y + size <= height_; y += size) {
                const float edge = static_cast<float>(size);
                slots_.push_back(ShadowAtlasSlot {false, size, index++, static_cast<float>(x) / w,
                    static_cast<float>(y) / h, edge / w, edge / h});
            }
        }
        start += span / 2;
        span /= 2;
    }
}

void ShadowAtlas::freeAll()
{
    for (ShadowAtlasSlot& slot : slots_)
        slot.used = false;
}

const ShadowAtlasSlot* ShadowAtlas::allocate()
{
    for (ShadowAtlasSlot& slot : slots_) {
        if (!slot.used) {
            slot.used = true;
            return &slot;
        }
    }
    return nullptr;
}

} // namespace kv
