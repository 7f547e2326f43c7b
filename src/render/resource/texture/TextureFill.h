// Fills every texel of every level of a texture from a function (the
// procedural maps are made so, and their look depends on the sampling
// points): the function gets the texel's
// centre as a texture coordinate ((x + 0.5) / width, (y + 0.5) / height) and
// the texel's size (1 / width, 1 / height) and gives red, green, blue and
// alpha in 0..1. For a cube texture it gets the direction through the texel's
// centre on its face (components in -1..1, the face's own axis at +-1) and
// the texel's size in that space (2 / edge, the face's axis 0).
#pragma once

#include "platform/gfx/GfxTexture.h"

#include <array>
#include <functional>

namespace kv {

class TextureFill {
public:
    using Fill2D = std::function<void(std::array<float, 4>& out, const std::array<float, 2>& coordinate,
        const std::array<float, 2>& texelSize)>;
    using FillCube = std::function<void(std::array<float, 4>& out, const std::array<float, 3>& direction,
        const std::array<float, 3>& texelSize)>;

    // GFX_ERR_INVALID_CALL for a format it cannot write (block-compressed);
    // otherwise the first failed lock's result.
    static platform::GfxResult fill(platform::GfxTexture& texture, const Fill2D& function);
    static platform::GfxResult fillCube(platform::GfxCubeTexture& texture, const FillCube& function);

    // The direction through point (u, v) of a face, u and v in -1..1 from
    // the face's top left, by the cube map's face layout.
    static std::array<float, 3> faceDirection(platform::GfxCubeFace face, float u, float v);
};

} // namespace kv
