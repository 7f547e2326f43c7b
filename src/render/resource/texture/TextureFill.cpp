/*
 * Evaluates a caller's function once per texel and stores the results in each level of a 2D or
 * cube texture. Both fills refuse an unwritable format before touching the texture. Then, one
 * level at a time, they compute the colours into a pixel buffer, and after that lock the level,
 * write it and unlock it. The first failure ends the fill; levels finished before it keep their
 * new contents.
 */
#include "render/resource/texture/TextureFill.h"

#include "render/device/image/TexturePixels.h"

#include <algorithm>
#include <cmath>

namespace kv {

using namespace platform;

namespace {

uint32_t packColor(const std::array<float, 4>& color)
{
    // Values outside 0..1 are clamped first, so none can spill into a neighbouring channel's bits.
    // The rest round to nearest: 0.5 gives 127.5 and so 128. Red 1, green 0.5, blue 0 and alpha 1
    // pack as 0xFFFF8000.
    const auto byte = [](float value) {
        return static_cast<uint32_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
    };
    return byte(color[3]) << 24 | byte(color[0]) << 16 | byte(color[1]) << 8 | byte(color[2]);
}

template <typename Lock, typename Unlock>
GfxResult writeLevel(GfxFormat format, const TexturePixels& pixels, Lock lock, Unlock unlock)
{
    GfxLockedRect locked;
    GfxResult result = lock(&locked);
    if (gfxFailed(result)) {
        return result;
    }
    // The level is unlocked even when the write fails, so no lock is left behind; the failed write
    // then decides the result, whatever the unlock returned.
    const bool written = pixels.write(format, locked);
    result = unlock();
    return written ? result : GFX_ERR_INVALID_CALL;
}

} // namespace

std::array<float, 3> TextureFill::faceDirection(GfxCubeFace face, float u, float v)
{
    switch (face) {
    case GFX_CUBE_FACE_POSITIVE_X: return {1.0f, -v, -u};
    case GFX_CUBE_FACE_NEGATIVE_X: return {-1.0f, -v, u};
    case GFX_CUBE_FACE_POSITIVE_Y: return {u, 1.0f, v};
    case GFX_CUBE_FACE_NEGATIVE_Y: return {u, -1.0f, -v};
    case GFX_CUBE_FACE_POSITIVE_Z: return {u, -v, 1.0f};
    case GFX_CUBE_FACE_NEGATIVE_Z: return {-u, -v, -1.0f};
    }
    return {0.0f, 0.0f, 0.0f};
}

GfxResult TextureFill::fill(GfxTexture& texture, const Fill2D& function)
{
    const GfxFormat format = texture.format();
    if (!TexturePixels::writable(format)) {
        return GFX_ERR_INVALID_CALL;
    }
    for (int32_t level = 0; level < texture.levelCount(); ++level) {
        GfxSurfaceDesc desc;
        GfxResult result = texture.levelDesc(level, &desc);
        if (gfxFailed(result)) {
            return result;
        }
        TexturePixels pixels(desc.width, desc.height);
        const std::array<float, 2> size {1.0f / static_cast<float>(desc.width), 1.0f / static_cast<float>(desc.height)};
        for (int32_t y = 0; y < desc.height; ++y) {
            for (int32_t x = 0; x < desc.width; ++x) {
                std::array<float, 4> out {};
                // Each level is sampled from the function at its own texel centres, not shrunk
                // from the level above. At width 4 the columns lie at 0.125, 0.375, 0.625 and
                // 0.875.
                function(out, {(static_cast<float>(x) + 0.5f) * size[0], (static_cast<float>(y) + 0.5f) * size[1]},
                    size);
                pixels.set(x, y, packColor(out));
            }
        }
        result = writeLevel(
            format, pixels, [&](GfxLockedRect* locked) { return texture.lockRect(level, locked, nullptr, 0); },
            [&] { return texture.unlockRect(level); });
        if (gfxFailed(result)) {
            return result;
        }
    }
    return GFX_OK;
}

GfxResult TextureFill::fillCube(GfxCubeTexture& texture, const FillCube& function)
{
    const GfxFormat format = texture.format();
    if (!TexturePixels::writable(format)) {
        return GFX_ERR_INVALID_CALL;
    }
    for (int32_t face = 0; face < 6; ++face) {
        const auto cubeFace = static_cast<GfxCubeFace>(face);
        for (int32_t level = 0; level < texture.levelCount(); ++level) {
            GfxSurfaceDesc desc;
            GfxResult result = texture.levelDesc(level, &desc);
            if (gfxFailed(result)) {
                return result;
            }
            const int32_t edge = desc.width;
            const float step = 2.0f / static_cast<float>(edge);
            // At the face's centre only its own axis is nonzero (a -0.0 from the negations
            // compares equal to zero), which singles out the component whose size is 0. For
            // POSITIVE_X the size is {0, step, step}.
            const std::array<float, 3> axis = faceDirection(cubeFace, 0.0f, 0.0f);
            const std::array<float, 3> size {axis[0] != 0.0f ? 0.0f : step, axis[1] != 0.0f ? 0.0f : step,
                axis[2] != 0.0f ? 0.0f : step};
            TexturePixels pixels(edge, edge);
            for (int32_t y = 0; y < edge; ++y) {
                for (int32_t x = 0; x < edge; ++x) {
                    // With an edge of 4 the step is 0.5 and u runs -0.75, -0.25, 0.25, 0.75, so no
                    // sample lies on the face's border.
                    const float u = (static_cast<float>(x) + 0.5f) * step - 1.0f;
                    const float v = (static_cast<float>(y) + 0.5f) * step - 1.0f;
                    std::array<float, 4> out {};
                    function(out, faceDirection(cubeFace, u, v), size);
                    pixels.set(x, y, packColor(out));
                }
            }
            result = writeLevel(
                format, pixels,
                [&](GfxLockedRect* locked) { return texture.lockRect(cubeFace, level, locked, nullptr, 0); },
                [&] { return texture.unlockRect(cubeFace, level); });
            if (gfxFailed(result)) {
                return result;
            }
        }
    }
    return GFX_OK;
}

} // namespace kv
