/*
 * Builds the numeric tables that the blur and depth of field programs sample with, and the matrix
 * that places their full-screen quad. The table builders depend on nothing but their arguments.
 * setFilterConstants ties them together: it asks the pixel program for each filter variable and
 * computes and uploads a table just where the program has a binding, so one call serves programs
 * that use different tables.
 */
#include "render/pass/target/PostFilters.h"

#include "core/math/ScreenTransforms.h"
#include "render/device/RenderSettings.h"
#include "render/resource/shader/ShaderProgram.h"
#include "render/resource/shader/VertexData.h"

#include <cmath>

namespace kv {

namespace {

// Shader variables of the filter tables.
constexpr int32_t SV_DOF_FILTER_TAPS = 59;
constexpr int32_t SV_DOF_FILTER_TAPS_LOW = 60;
constexpr int32_t SV_GAUSSIAN_FILTER = 61;
constexpr int32_t SV_GAUSSIAN_FILTER_SMALL = 62;

// All the offsets lie inside the unit circle, so after scaling no tap lands further from the
// centre than one texel offset on either axis.
constexpr std::array<PoissonTap, POISSON_TAPS> POISSON_DISC {{
    {-0.326212f, -0.40581f},
    {-0.840144f, -0.07358f},
    {-0.695914f, 0.457137f},
    {-0.203345f, 0.6207137f},
    {0.96234f, -0.194983f},
    {0.473434f, -0.480026f},
    {0.519456f, 0.767022f},
}};


// The kernel's order becomes the order of the shader's array, with the centre tap at index 0.
void uploadKernel(VertexData& binding, const std::vector<GaussianTap>& kernel)
{
    for (size_t i = 0; i < kernel.size(); ++i) {
        const float entry[3] = {kernel[i].x, kernel[i].y, kernel[i].weight};
        binding.setVectorAt(entry, static_cast<int32_t>(i));
    }
}

// The third component is 0 because these taps carry no weight.
void uploadTaps(VertexData& binding, const std::array<PoissonTap, POISSON_TAPS>& taps)
{
    for (size_t i = 0; i < taps.size(); ++i) {
        const float entry[3] = {taps[i].x, taps[i].y, 0.0f};
        binding.setVectorAt(entry, static_cast<int32_t>(i));
    }
}

} // namespace

std::vector<GaussianTap> gaussianKernel(int32_t taps, float width, float height, float offsetX, float offsetY,
    float sigma)
{
    // The centre tap is written without a check further down, so a count of 0 or less has to leave
    // here.
    std::vector<GaussianTap> kernel(static_cast<size_t>(taps > 0 ? taps : 0));
    if (kernel.empty())
        return kernel;
    const float dx = offsetX / width;
    const float dy = offsetY / height;
    // These flags pick the axes that count in the weight. A horizontal blur with offsets (1, 0)
    // gives fx = 1 and fy = 0, so the falloff follows k alone.
    const float fx = dx > 0.0f ? 1.0f : 0.0f;
    const float fy = dy > 0.0f ? 1.0f : 0.0f;
    const auto weight = [&](float k) {
        return 2.0f / std::sqrt(sigma * sigma * 6.2831855f)
            * std::exp(-((fx * k) * (fx * k) + (fy * k) * (fy * k)) / (2.0f * sigma * sigma));
    };
    kernel[0] = {0.0f, 0.0f, weight(0.0f)};
    // Steps come in mirrored pairs: with 5 taps, indices 1 and 2 hold steps +1 and -1, indices 3
    // and 4 hold +3 and -3. An even count leaves the last positive step without its partner.
    for (int32_t m = 1; 2 * m - 1 < taps; ++m) {
        const float k = static_cast<float>(2 * m - 1);
        kernel[static_cast<size_t>(2 * m - 1)] = {k * dx, k * dy, weight(k)};
        if (2 * m < taps)
            kernel[static_cast<size_t>(2 * m)] = {-k * dx, -k * dy, weight(k)};
    }
    float sum = 0.0f;
    for (const GaussianTap& tap : kernel)
        sum += tap.weight;
    // Dividing by the sum keeps the blurred picture as bright as its source.
    if (sum > 0.0f)
        for (GaussianTap& tap : kernel)
            tap.weight /= sum;
    return kernel;
}

std::array<PoissonTap, POISSON_TAPS> poissonTaps(float width, float height, float texelX, float texelY)
{
    const float px = texelX / width;
    const float py = texelY / height;
    std::array<PoissonTap, POISSON_TAPS> taps {};
    for (size_t i = 0; i < taps.size(); ++i)
        taps[i] = {POISSON_DISC[i].x * px, POISSON_DISC[i].y * py};
    return taps;
}

platform::GfxMatrix screenQuadMatrix(float width, float height, float texelX, float texelY)
{
    platform::GfxMatrix quad;
    quad.at(0, 0) = VIRTUAL_SCREEN_WIDTH;
    quad.at(1, 1) = VIRTUAL_SCREEN_HEIGHT;
    // Row 3 is the translation. With texel offsets of 0 it is (512, 384), the middle of the 1024 x
    // 768 screen.
    quad.at(3, 0) = texelX / width * VIRTUAL_SCREEN_WIDTH + VIRTUAL_SCREEN_WIDTH / 2.0f;
    quad.at(3, 1) = texelY / height * VIRTUAL_SCREEN_HEIGHT + VIRTUAL_SCREEN_HEIGHT / 2.0f;
    return quad;
}

// A shift of -2 gives 0.25, and 3 gives 1, so offsets are never enlarged.
float blurOffsetScale(int32_t shift)
{
    // In floating point: the halving stays exact and a large shift cannot
    // overflow an integer width.
    return shift < 0 ? std::ldexp(1.0f, shift) : 1.0f;
}

void setFilterConstants(ShaderProgram& pixel, const RenderSettings& settings, float destinationWidth,
    float destinationHeight, float offsetX, float offsetY, float coefficient, float sourceWidth, float sourceHeight)
{
    if (VertexData* filter = pixel.binding(SV_GAUSSIAN_FILTER))
        uploadKernel(*filter,
            gaussianKernel(GAUSSIAN_TAPS, sourceWidth, sourceHeight, offsetX, offsetY, coefficient));
    if (VertexData* filter = pixel.binding(SV_GAUSSIAN_FILTER_SMALL))
        uploadKernel(*filter,
            gaussianKernel(GAUSSIAN_SMALL_TAPS, sourceWidth, sourceHeight, offsetX, offsetY, coefficient));
    if (VertexData* taps = pixel.binding(SV_DOF_FILTER_TAPS))
        uploadTaps(*taps, poissonTaps(sourceWidth, sourceHeight, settings.HDR_PoissonDOF_texelX_offset,
                              settings.HDR_PoissonDOF_texelY_offset));
    // The low table is spaced by the destination size, which renderDepthOfField fills with the
    // size of its blurred source.
    if (VertexData* taps = pixel.binding(SV_DOF_FILTER_TAPS_LOW))
        uploadTaps(*taps, poissonTaps(destinationWidth, destinationHeight, settings.HDR_PoissonDOF_texelX_offset,
                              settings.HDR_PoissonDOF_texelY_offset));
}

} // namespace kv
