// The post-processing tables: the Gaussian kernel's taps and weights, the
// Poisson taps' scaling, the quad's half-texel placement and the offset
// scale of a blur with a negative shift.
#include "render/pass/target/PostFilters.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kv {
namespace {

// Calls each table builder with hand-picked sizes and offsets and compares the result with values
// worked out from the same inputs. The kernel tests rely on one tap layout: the centre first, then
// pairs at plus and minus an odd number of steps. Two of them use this sum to check that the
// weights are normalised.
float weightSum(const std::vector<GaussianTap>& kernel)
{
    float sum = 0.0f;
    for (const GaussianTap& tap : kernel)
        sum += tap.weight;
    return sum;
}

TEST(GaussianKernel, AnXBlurSpreadsOverOddStepsWithWeightsOfTheStepAloneSummingToOne)
{
    const std::vector<GaussianTap> kernel = gaussianKernel(GAUSSIAN_TAPS, 640.0f, 512.0f, 4.0f, 0.0f, 5.0f);
    ASSERT_EQ(kernel.size(), 13u);
    EXPECT_FLOAT_EQ(kernel[0].x, 0.0f);
    // Pair m sits at indices 2m - 1 and 2m, so 13 taps are the centre and six pairs. Pair 6 is 11
    // steps out: 11 * 4 / 640 = 44 / 640.
    for (int32_t m = 1; 2 * m - 1 < 13; ++m) {
        const float step = static_cast<float>(2 * m - 1) * 4.0f / 640.0f;
        EXPECT_FLOAT_EQ(kernel[static_cast<size_t>(2 * m - 1)].x, step) << m;
        EXPECT_FLOAT_EQ(kernel[static_cast<size_t>(2 * m)].x, -step) << m;
        EXPECT_FLOAT_EQ(kernel[static_cast<size_t>(2 * m - 1)].weight, kernel[static_cast<size_t>(2 * m)].weight);
    }
    EXPECT_FLOAT_EQ(kernel[12].x, -44.0f / 640.0f);
    for (const GaussianTap& tap : kernel)
        EXPECT_EQ(tap.y, 0.0f);
    EXPECT_NEAR(weightSum(kernel), 1.0f, 1e-6f);
    EXPECT_GT(kernel[0].weight, kernel[1].weight);
    EXPECT_GT(kernel[1].weight, kernel[3].weight);
}

TEST(GaussianKernel, ANegativeOffsetGivesEqualWeightsWhileTheTapsStillSpread)
{
    // With a negative offset the weights no longer fall off with distance, and the first tap of a
    // pair lies on the negative side.
    const std::vector<GaussianTap> kernel = gaussianKernel(GAUSSIAN_TAPS, 640.0f, 512.0f, -4.0f, 0.0f, 5.0f);
    for (const GaussianTap& tap : kernel)
        EXPECT_FLOAT_EQ(tap.weight, 1.0f / 13.0f);
    EXPECT_FLOAT_EQ(kernel[1].x, -4.0f / 640.0f);
}

TEST(GaussianKernel, TheSmallKernelReachesThreeStepsAlongY)
{
    const std::vector<GaussianTap> kernel = gaussianKernel(GAUSSIAN_SMALL_TAPS, 640.0f, 512.0f, 0.0f, 2.0f, 3.0f);
    ASSERT_EQ(kernel.size(), 5u);
    // The second pair is three steps out: 3 * 2 / 512.
    EXPECT_FLOAT_EQ(kernel[3].y, 6.0f / 512.0f);
    EXPECT_FLOAT_EQ(kernel[4].y, -6.0f / 512.0f);
    EXPECT_NEAR(weightSum(kernel), 1.0f, 1e-6f);
}

TEST(BlurOffsetScale, ANegativeShiftHalvesPerStepInFloatingPointAndOthersChangeNothing)
{
    // -40 goes past the width of a 32-bit integer shift, so the scale has to be a floating-point
    // power of two.
    const struct {
        int32_t shift;
        float scale;
    } cases[] = {{-1, 0.5f}, {-2, 0.25f}, {-15, 1.0f / 32768.0f}, {-40, std::ldexp(1.0f, -40)}, {0, 1.0f},
        {3, 1.0f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(blurOffsetScale(c.shift), c.scale) << c.shift;
}

TEST(PoissonTaps, TheDiscIsScaledByTheTexelOffsetsOverTheSize)
{
    const auto taps = poissonTaps(640.0f, 512.0f, 1.0f, 2.0f);
    EXPECT_FLOAT_EQ(taps[0].x, -0.326212f / 640.0f);
    EXPECT_FLOAT_EQ(taps[0].y, -0.40581f * 2.0f / 512.0f);
    EXPECT_FLOAT_EQ(taps[6].x, 0.519456f / 640.0f);
    EXPECT_FLOAT_EQ(taps[6].y, 0.767022f * 2.0f / 512.0f);
}

TEST(ScreenQuad, TheDefaultOffsetsMoveTheQuadHalfADestinationTexelLeftAndUp)
{
    const platform::GfxMatrix quad = screenQuadMatrix(1280.0f, 1024.0f, -0.5f, -0.5f);
    // The quad is 1024 x 768, so half a texel of 1280 is 0.5 * 1024 / 1280 = 0.4 and the centre
    // moves from 512 to 511.6. Vertically 0.5 * 768 / 1024 = 0.375 takes 384 to 383.625.
    EXPECT_FLOAT_EQ(quad.at(3, 0), 511.6f);
    EXPECT_FLOAT_EQ(quad.at(3, 1), 383.625f);
    EXPECT_FLOAT_EQ(quad.at(0, 0), 1024.0f);
    EXPECT_FLOAT_EQ(quad.at(1, 1), 768.0f);
    EXPECT_FLOAT_EQ(quad.at(2, 2), 1.0f);
}

} // namespace
} // namespace kv
