// An item's geometry and drawing: where a turned item is hit, and the
// records it hands the batch (screen test, shadow, moving and strip frames).
#include "ui/StillFrameFixture.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

// Checks a 2D item through two outlets: the yes or no of its hit test, and the records it leaves
// in the draw groups of the data object. Most drawing tests set fields on an item, collect a
// layer's records and compare positions, alphas or texture transforms; collecting starts the
// groups afresh, while a direct submit adds to them. SetUp must succeed before a test body runs,
// because items can only be made and textured on a working render core, and TearDown releases that
// core while the fixture's members still exist.
class StillFrameItemTest : public test::StillFrameFixture, public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(ready()); }
    void TearDown() override { render.release(); }
};

// The rectangle spans x 10 to 110 and y 20 to 70, with its centre at (60, 45). Angles are in
// degrees, and a point exactly on an edge counts as a miss.
TEST_F(StillFrameItemTest, HitTestFollowsTheTurnedRectangleAndMissesItsEdges)
{
    StillFrameScriptDataItem* item = data().create("panel");
    item->setRectangle(10.0f, 20.0f, 100.0f, 50.0f);
    struct Case {
        float angle;
        float px, py;
        bool hit;
        const char* what;
    };
    // At 90 degrees the 100 by 50 rectangle covers x 35 to 85 and y -5 to 95 about the same
    // centre, so (60, 90) becomes a hit and (105, 45) a miss.
    const Case cases[] = {
        {0.0f, 11.0f, 21.0f, true, "just inside the top-left corner"},
        {0.0f, 10.0f, 20.0f, false, "the corner lies on the edge"},
        {0.0f, 110.0f, 45.0f, false, "the right edge"},
        {0.0f, 9.0f, 45.0f, false, "left of it"},
        {90.0f, 60.0f, 45.0f, true, "turned: the centre"},
        {90.0f, 60.0f, 90.0f, true, "turned: its long side now runs down"},
        {90.0f, 105.0f, 45.0f, false, "turned: its short side no longer reaches right"},
    };
    for (const Case& c : cases) {
        item->angle = c.angle;
        EXPECT_EQ(item->hitTest(c.px, c.py), c.hit) << c.what;
    }
    // Turned about a pivot off the centre, the rectangle swings round it.
    item->angle = 180.0f;
    // The pivot is an offset from the centre, here at (110, 45). Half a turn about it carries the
    // centre from x 60 to x 160, so the item covers x 110 to 210.
    item->rx = 50.0f;
    EXPECT_TRUE(item->hitTest(170.0f, 45.0f));
    EXPECT_FALSE(item->hitTest(60.0f, 45.0f));
    // The alpha test over a picture the layer cannot read still hits.
    item->angle = 0.0f;
    item->rx = 0.0f;
    item->flags |= StillFrameScriptDataItem::FLAG_ALPHA_TEST;
    EXPECT_TRUE(item->hitTest(11.0f, 21.0f));
    // With no width both vertical edges fall on x 10, and the strict edge test leaves no point to
    // hit, even with the alpha test on.
    item->width = 0.0f;
    EXPECT_FALSE(item->hitTest(10.0f, 21.0f));
}

TEST_F(StillFrameItemTest, AShadowIsDrawnFirstOffsetAndTheItemsAlphaScalesBoth)
{
    StillFrameScriptDataItem* item = whiteItem("shadowed", 0);
    item->setRectangle(100.0f, 200.0f, 30.0f, 40.0f);
    // The shadow needs an alpha above 0 to be drawn; a new item has 0 and hands over a single
    // record. The offset of 1 comes from the item's defaults.
    item->shadowColour = {0.0f, 0.0f, 0.0f, 0.5f};
    const std::vector<StillFrameDrawItem> drawn = drawnRecords();
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].x, 101.0f);
    EXPECT_EQ(drawn[0].y, 201.0f);
    EXPECT_EQ(drawn[0].alpha, 0.5f);
    EXPECT_EQ(drawn[0].width, 30.0f);
    EXPECT_EQ(drawn[1].x, 100.0f);
    EXPECT_EQ(drawn[1].alpha, 1.0f);

    // The offsets and alpha factor of blur copies move and fade both.
    StillFrameDrawItem record;
    // Offsets add to the shadow's own: x is 100 + 1 + 2 = 103. Alphas multiply: 0.5 * 0.5 = 0.25
    // for the shadow, 1 * 0.5 for the item.
    item->submit(data(), record, 2.0f, 3.0f, 0.5f);
    std::vector<StillFrameDrawItem> copies;
    for (const StillFrameData::DrawGroup& group : data().drawGroups())
        copies.insert(copies.end(), group.records.begin(), group.records.end());
    ASSERT_EQ(copies.size(), 4u);
    // The first two records are left from the collection above, since submit appended to the same
    // groups.
    copies.erase(copies.begin(), copies.begin() + 2);
    EXPECT_EQ(copies[0].x, 103.0f);
    EXPECT_EQ(copies[0].alpha, 0.25f);
    EXPECT_EQ(copies[1].y, 203.0f);
    EXPECT_EQ(copies[1].alpha, 0.5f);

    // A transparent item draws neither.
    item->colour.a = 0.0f;
    EXPECT_TRUE(drawnRecords().empty());
}

TEST_F(StillFrameItemTest, FramesMoveByTheirRatesAndStripsPickTheirCell)
{
    struct Case {
        float x, dx, sx;
        double pending;
        int32_t animFrames, stripFrame;
        float expectedX, expectedDx;
        const char* what;
    };
    // Without a strip, x moves by sx times the pending time and is brought back into 0 to 1: 0.2 -
    // 0.5 = -0.3 becomes 0.7. With four cells, dx becomes 1/4 and x becomes 2 * 1/4 = 0.5,
    // replacing the stored 0.3 and 0.9.
    const Case cases[] = {
        {0.0f, 1.0f, 0.5f, 3.0, 0, 0, 0.5f, 1.0f, "moved to 1.5, wrapped once"},
        {0.0f, 1.0f, 0.5f, 0.0, 0, 0, 0.0f, 1.0f, "nothing pending: unmoved"},
        {0.2f, 1.0f, -0.5f, 1.0, 0, 0, 0.7f, 1.0f, "below 0: wrapped up once"},
        {0.3f, 0.9f, 0.0f, 0.0, 4, 2, 0.5f, 0.25f, "the third of four cells"},
        {0.3f, 0.9f, 0.0f, 0.0, 1, 2, 0.3f, 0.9f, "one cell is no strip"},
    };
    StillFrameScriptDataItem* item = whiteItem("strip", 0);
    for (const Case& c : cases) {
        item->image.x = c.x;
        item->image.dx = c.dx;
        item->image.sx = c.sx;
        item->image.time = c.pending;
        item->image.animFrames = c.animFrames;
        item->image.stripFrame = c.stripFrame;
        const std::vector<StillFrameDrawItem> drawn = drawnRecords();
        ASSERT_EQ(drawn.size(), 1u) << c.what;
        EXPECT_FLOAT_EQ(drawn[0].texTransform0.origin.x, c.expectedX) << c.what;
        EXPECT_FLOAT_EQ(drawn[0].texTransform0.rotation.row[0].x, c.expectedDx) << c.what;
        // Drawing uses up the pending time, so collecting again without new time leaves the frame
        // where it is.
        EXPECT_EQ(item->image.time, 0.0) << c.what;
    }
}

TEST_F(StillFrameItemTest, TheEffectLayerStaysAwayOnlyInTheStillFrameCameraMode)
{
    StillFrameScriptDataItem* item = whiteItem("effect", 0);
    item->setImageFlags(StillFrameImageSource::EFFECT_LAYER, 0);
    // Collects layer 1, whereas drawnRecords() collects layer 0; an effect item must appear in the
    // first and not in the second.
    const auto effectRecords = [&] {
        data().collectDrawRecords(1);
        size_t count = 0;
        for (const auto& group : data().drawGroups())
            count += group.records.size();
        return count;
    };
    EXPECT_EQ(effectRecords(), 1u);
    EXPECT_TRUE(drawnRecords().empty());
    game.mode = 6;
    EXPECT_EQ(effectRecords(), 0u);
}

TEST_F(StillFrameItemTest, TheRenderersPlacedItemsShowPlainTexturesAndKeepTheirAlphaTest)
{
    StillFrameScriptDataItem* item = data().create("splash");
    item->image.flags = StillFrameImageSource::VIDEO | StillFrameImageSource::ANIMATED | StillFrameImageSource::WRAP_U;
    item->flags |= StillFrameScriptDataItem::FLAG_ALPHA_TEST;
    // The flags are cleared through the base class, as a caller that knows only the placed item
    // would do it. The image's flags lose the video and animation bits but keep wrapping, and the
    // alpha test sits in the item's own flags.
    RenderLayerItem& placed = *item;
    placed.clearFlags(RenderLayerItem::PLACED_CLEAR_FLAGS);
    EXPECT_EQ(item->image.flags, StillFrameImageSource::WRAP_U);
    EXPECT_NE(item->flags & StillFrameScriptDataItem::FLAG_ALPHA_TEST, 0u);
}

TEST_F(StillFrameItemTest, ReleaseAndResetGiveBackTheValuesOfANewItem)
{
    StillFrameScriptDataItem* item = data().create("used");
    item->setRectangle(1.0f, 2.0f, 3.0f, 4.0f);
    item->shadowColour.a = 1.0f;
    item->shadowDx = 5.0f;
    item->tag = 3;
    item->word = "kept";
    item->order = 9;
    item->image.sx = 1.0f;
    item->setVisible(false);
    item->reset();
    // Defaults are not all zero: the width returns to 64, the shadow offset to 1 and the item to
    // visible.
    EXPECT_EQ(item->width, 64.0f);
    EXPECT_EQ(item->x, 0.0f);
    EXPECT_EQ(item->shadowColour.a, 0.0f);
    EXPECT_EQ(item->shadowDx, 1.0f);
    EXPECT_EQ(item->tag, 0);
    EXPECT_TRUE(item->word.empty());
    EXPECT_EQ(item->order, 0);
    EXPECT_EQ(item->image.sx, 0.0f);
    EXPECT_TRUE(item->visible());
}

} // namespace
} // namespace kv
