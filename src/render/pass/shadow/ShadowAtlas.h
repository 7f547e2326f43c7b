// The square slots of the first shadow target that the scene's shadow items
// share. Slots come in levels of halving size laid out left to right: the
// largest ones in the left half of the target, the next in the half of what
// is left, and the smallest allowed fill the rest. Nearest casters take the
// first free slots, so they get the largest.
#pragma once

#include <cstdint>
#include <vector>

namespace kv {

struct ShadowAtlasSlot {
    bool used = false;
    // Edge in pixels.
    int32_t size = 0;
    // 0, 1, 2 ... in the order the slots were made.
    int32_t index = 0;
    // Fractions of the target.
    float u = 0.0f;
    float v = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

class ShadowAtlas {
public:
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    const std::vector<ShadowAtlasSlot>& slots() const { return slots_; }

    // Whether a target of that size needs the slots made again.
    bool needsBuild(int32_t width, int32_t height) const
    {
        return width != width_ || height != height_ || slots_.empty();
    }
    // Drops the slots and takes the new size.
    void resize(int32_t width, int32_t height);
    // The slots of the current size, none smaller than `minItem` pixels; a
    // minimum below 1 makes none.
    void build(int32_t minItem);
    // Every slot free again.
    void freeAll();
    void clear() { slots_.clear(); }
    // The first free slot, marked used; null when none is left.
    const ShadowAtlasSlot* allocate();

private:
    int32_t width_ = 0;
    int32_t height_ = 0;
    std::vector<ShadowAtlasSlot> slots_;
};

} // namespace kv
