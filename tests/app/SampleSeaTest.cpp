// The sample game's sea at the highest details (the sample's own settings:
// shaders, water high, reflection on), in the picture the game saved with
// its save "shadows" through its fixed camera: below the horizon, beside
// the cube, the water is not the clear colour that the empty sky shows.
#include "core/image/ImageBuffer.h"
#include "core/image/ImageFile.h"
#include "core/log/Logger.h"
#include "support/ImageSamples.h"
#include "support/SampleRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ios>

namespace kv {
namespace {

// The sum of the three channels' differences of two 0xRRGGBB colours.
int32_t colourDistance(uint32_t a, uint32_t b)
{
    int32_t sum = 0;
    for (const int32_t shift : {0, 8, 16})
        sum += std::abs(static_cast<int32_t>((a >> shift) & 0xFF) - static_cast<int32_t>((b >> shift) & 0xFF));
    return sum;
}

// The sample as it ships, but for its texture filtering (see SampleRunTest).
// One run of the tour for the suite: the sound test (SampleSoundTest.cpp)
// reads the same run.
using SampleTourRun = test::SampleRunTest;

TEST_F(SampleTourRun, TheSeaShowsOverTheClearColourInTheSavesPicture)
{
    const std::string save = run().savePicture("shadows");
    ASSERT_FALSE(save.empty()) << "the game saved no picture with its save \"shadows\"\n" << run().log();
    ImageBuffer picture;
    {
        ScopedLogger quiet;
        ASSERT_TRUE(decodeImage(test::dataOf(save), save.size(), picture, false));
    }
    // The top left corner: nothing is drawn there but the clear colour.
    const uint32_t sky = test::rgbAt(picture, 0.06, 0.08);
    // Points of the water left and right of the cube, its reflection and its
    // shadow (the sea spans the picture's lower third, the cube its middle).
    struct Point {
        double x, y;
    };
    for (const Point& point : {Point {0.09, 0.83}, Point {0.91, 0.83}, Point {0.19, 0.96}, Point {0.84, 0.96}}) {
        const uint32_t sea = test::rgbAt(picture, point.x, point.y);
        EXPECT_GT(colourDistance(sea, sky), 60)
            << std::hex << "sea " << sea << " against the sky " << sky << " at " << point.x << ", " << point.y;
    }
}

} // namespace
} // namespace kv
