// The tables the post-processing passes upload and the placement of their
// full-screen quad: the separable Gaussian kernel, the Poisson-disk taps of
// the depth of field and the quad's matrix on the 1024 x 768 virtual screen,
// moved by the texel offsets so that texel centres meet pixel centres.
#pragma once

#include "platform/gfx/GfxTypes.h"

#include <array>
#include <cstdint>
#include <vector>

namespace kv {

class ShaderProgram;
struct RenderSettings;

// One entry of a kernel: the offset in texture coordinates and its weight.
struct GaussianTap {
    float x = 0.0f;
    float y = 0.0f;
    float weight = 0.0f;
};

struct PoissonTap {
    float x = 0.0f;
    float y = 0.0f;
};

inline constexpr int32_t GAUSSIAN_TAPS = 13;
inline constexpr int32_t GAUSSIAN_SMALL_TAPS = 5;
inline constexpr int32_t POISSON_TAPS = 7;

// `taps` entries at 0, +-1, +-3, +-5 ... steps of (offsetX / width,
// offsetY / height), weighted by a Gaussian of `sigma` over the step count
// and normalised to sum 1. An axis with an offset of 0 or less does not
// take part in the weight (a negative offset spreads equal weights).
std::vector<GaussianTap> gaussianKernel(int32_t taps, float width, float height, float offsetX, float offsetY,
    float sigma);
// The seven Poisson-disk offsets scaled by the texel offsets over the size.
std::array<PoissonTap, POISSON_TAPS> poissonTaps(float width, float height, float texelX, float texelY);
// The unit quad's world matrix covering the virtual screen, its translation
// moved by the texel offsets of a `width` x `height` destination.
platform::GfxMatrix screenQuadMatrix(float width, float height, float texelX, float texelY);
// What a negative shift divides a blur's offsets by, as a factor: 2^shift.
// 1 for a shift of 0 or more.
float blurOffsetScale(int32_t shift);

// The filter tables a pixel program binds, for a pass into a destination
// of `destinationWidth` x `destinationHeight` from a source of
// `sourceWidth` x `sourceHeight`.
void setFilterConstants(ShaderProgram& pixel, const RenderSettings& settings, float destinationWidth,
    float destinationHeight, float offsetX, float offsetY, float coefficient, float sourceWidth, float sourceHeight);

} // namespace kv
