// The inventory items' icons: each shape lands where its colour is looked
// for, the ground around stays transparent, rims are darker than what they
// hold, and sizes outside the range draw nothing.
#include "core/log/Logger.h"
#include "kvimage/ItemPictures.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

uint32_t itemPixelAt(const ImageBuffer& image, double u, double v)
{
    // The position is a fraction of the picture's size and is cut to a whole pixel: at size 32,
    // 0.97 gives 31.04 and so column 31, the last. Both u and v must stay below 1, since 1.0 would
    // point one past the edge.
    const int32_t x = static_cast<int32_t>(u * image.width());
    const int32_t y = static_cast<int32_t>(v * image.height());
    const uint8_t* at = image.row(y) + static_cast<size_t>(x) * 4;
    return static_cast<uint32_t>(at[3]) << 24 | static_cast<uint32_t>(at[2]) << 16 |
           static_cast<uint32_t>(at[1]) << 8 | at[0];
}

TEST(ItemPictures, EachShapeStandsInItsColourOnATransparentGround)
{
    struct Spot {
        double u;
        double v;
        // Zero stands for a transparent spot; other values must match exactly, alpha included.
        uint32_t colour;
    };
    struct Case {
        const char* kind;
        std::vector<Spot> spots;
    };
    const Case cases[] = {
        {"oil_can",
            {{0.43, 0.67, OIL_CAN_BODY}, {0.44, 0.35, OIL_CAN_METAL}, {0.8, 0.28, OIL_CAN_METAL}, {0.03, 0.03, 0},
                {0.97, 0.97, 0}, {0.05, 0.6, 0}}},
        {"bag", {{0.5, 0.62, BAG_CLOTH}, {0.5, 0.3, BAG_TIE}, {0.03, 0.03, 0}, {0.97, 0.1, 0}}},
    };
    for (const Case& c : cases) {
        // One table of fractions serves all three sizes, which shows that the shapes scale with
        // the picture. The spot at u 0.43 is column 13 at size 32 and column 55 at size 128.
        for (const int32_t size : {32, 96, 128}) {
            SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(size));
            const ImageBuffer picture = itemPicture(c.kind, size);
            ASSERT_EQ(picture.width(), size);
            ASSERT_EQ(picture.height(), size);
            // itemPixelAt steps four bytes a pixel, so alpha must be there before spots are read.
            ASSERT_TRUE(picture.hasAlpha());
            for (const Spot& spot : c.spots) {
                const uint32_t found = itemPixelAt(picture, spot.u, spot.v);
                // For a transparent spot only the alpha is compared, whatever its colour bytes
                // hold.
                if (spot.colour == 0)
                    EXPECT_EQ(found >> 24, 0u) << spot.u << "," << spot.v << std::hex << " " << found;
                else
                    EXPECT_EQ(found, spot.colour) << spot.u << "," << spot.v << std::hex << " " << found;
            }
        }
    }
}

TEST(ItemPictures, TheCanBodyHasADarkerRim)
{
    const ImageBuffer picture = oilCanPicture(128);
    ASSERT_FALSE(picture.empty());
    // Along the body's middle row, from its left edge inwards: the rim at
    // half the body's brightness, then the body.
    const int32_t y = static_cast<int32_t>(0.67 * 128);
    // At size 128 the row is 85 (85.76 cut) and the left edge is column 17 (17.92 cut). The checks
    // below then read columns 15, 18 and 23: outside, on the rim and in the body.
    const int32_t left = static_cast<int32_t>(0.14 * 128);
    const uint8_t* row = picture.row(y);
    // Red is the third byte of a pixel, after blue and green.
    const auto red = [&](int32_t x) { return row[static_cast<size_t>(x) * 4 + 2]; };
    EXPECT_EQ(row[static_cast<size_t>(left - 2) * 4 + 3], 0) << "transparent before the can";
    EXPECT_EQ(red(left + 1), ((OIL_CAN_BODY >> 16) & 0xFF) / 2);
    EXPECT_EQ(red(left + 6), (OIL_CAN_BODY >> 16) & 0xFF);
}

TEST(ItemPictures, SizesOutsideTheRangeAndUnknownKindsDrawNothing)
{
    // The refusals are logged, and this logger counts them for the last check.
    ScopedLogger log;
    EXPECT_TRUE(oilCanPicture(ITEM_PICTURE_MIN_SIZE - 1).empty());
    EXPECT_TRUE(bagPicture(ITEM_PICTURE_MAX_SIZE + 1).empty());
    EXPECT_TRUE(bagPicture(0).empty());
    EXPECT_TRUE(itemPicture("lamp", 64).empty());
    // Four calls were refused above, so at least four records are due; the bound leaves room for a
    // call that logs more than one.
    EXPECT_GE(log.get().recordCount(), 4);
}

} // namespace
} // namespace kv
