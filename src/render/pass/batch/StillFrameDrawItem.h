// What the 2D layer hands the primitive batch: one draw item per visible
// quad, its render key and its frame rectangles. The layer groups items with
// equal keys into draw lists so that like quads follow each other.
#pragma once

#include "core/math/PoseMatrix.h"

#include <array>
#include <cstdint>
#include <vector>

namespace kv {

class TextureRef;

// One frame rectangle: the quad's corners (x, y) and (dx, dy) in units of
// its size measured from its centre (the whole quad is -0.5 to 0.5), and the
// texture coordinates of those corners.
struct StillFrameItemImage {
    float x = -0.5f;
    float y = -0.5f;
    float dx = 0.5f;
    float dy = 0.5f;
    float sx = 0.0f;
    float sy = 0.0f;
    float sdx = 1.0f;
    float sdy = 1.0f;
};

// textureFlags and maskFlags bits.
inline constexpr uint32_t DRAW_KEY_WRAP_U = 0x1;
inline constexpr uint32_t DRAW_KEY_WRAP_V = 0x2;
inline constexpr uint32_t DRAW_KEY_ADDITIVE = 0x400;

struct StillFrameDrawKey {
    TextureRef* texture = nullptr;
    // A mask whose alpha multiplies the image's; one without a handler for none.
    TextureRef* mask = nullptr;
    uint32_t textureFlags = 0;
    uint32_t maskFlags = 0;
    // 0 fixed function; 1 black and white, 2 sepia.
    int32_t shaderMode = 0;
    float shaderParam = 0.0f;
};

struct StillFrameDrawItem {
    // Top-left corner and size in pixels of the 1024 x 768 screen.
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    // Degrees, about the pivot: the centre moved by (pivotX, pivotY).
    float angle = 0.0f;
    float pivotX = 0.0f;
    float pivotY = 0.0f;
    std::array<float, 3> colour {1.0f, 1.0f, 1.0f};
    float alpha = 1.0f;
    PoseMatrix texTransform0;
    PoseMatrix texTransform1;
    StillFrameDrawKey key;
    // The frame rectangles to draw; null or empty for one plain quad.
    const std::vector<StillFrameItemImage>* frames = nullptr;
};

using StillFrameDrawList = std::vector<StillFrameDrawItem>;

} // namespace kv
