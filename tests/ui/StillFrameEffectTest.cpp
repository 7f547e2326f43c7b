// Item effects on a game clock the test moves: fades, moves, strip
// animation, completion events and the blur copies.
#include "ui/StillFrameFixture.h"

#include "core/script/LuaTestState.h"
#include "core/util/ColorScript.h"
#include "ui/StillFrameScript.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kv {
namespace {

// Steps a fake game clock and looks at one white item after each frame. A test writes the effect's
// aims, starts it with a duration and calls frame(), which advances the clock and updates the
// layer. Completion is seen through the item's action event, whose Lua handler adds to a global
// counter that actions() reads back. The first frame after a start fixes the starting time, so
// effects begin to progress from the second one.
class StillFrameEffectTest : public test::StillFrameFixture, public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ready());
        registerStillFrameScript(lua.L(), *layer);
        registerColorScript(lua.L());
        // The game gets the same Lua state that actions() reads, so the handler's count is the one
        // the tests see.
        game.L = lua.L();
        ASSERT_EQ(lua.run("actions = 0 function action(item) actions = actions + 1 end"), "");
        item = whiteItem("panel", 0);
        ASSERT_TRUE(item->events.set(S_EVENT_ON_ACTION, "action", StillFrameScriptDataItem::TYPE_NAME, "panel"));
    }
    void TearDown() override { render.release(); }
    // The conversion throws when the answer is not a number, such as an error text, and that fails
    // the test.
    int32_t actions() { return std::stoi(lua.eval("return actions")); }
    void frame(double seconds) { layer->update(game.step(seconds)); }

    test::LuaTestState lua;
    StillFrameScriptDataItem* item = nullptr;
};

TEST_F(StillFrameEffectTest, ShowGoesOnFromThePresentAlphaAndEndsWithOneAction)
{
    item->colour.a = 0.5f;
    frame(0.25);
    ASSERT_TRUE(item->effect.set(*item, STILLFRAME_EFFECT_SHOW, 2.0f));
    // This frame only starts the fade: alpha stays at 0.5 although 0.25 s have passed.
    frame(0.25);
    EXPECT_FLOAT_EQ(item->colour.a, 0.5f);
    // Two seconds are the time for the whole way from 0 to 1, so 0.5 s adds 0.25 and gives 0.75.
    // Starting from 0.5, the fade is over after one second.
    frame(0.5);
    EXPECT_FLOAT_EQ(item->colour.a, 0.75f);
    EXPECT_EQ(actions(), 0);
    frame(0.5);
    EXPECT_EQ(item->colour.a, 1.0f);
    EXPECT_EQ(actions(), 1);
    EXPECT_FALSE(item->effect.running(STILLFRAME_EFFECT_SHOW));
    // A finished effect must not raise its action again on later frames.
    frame(0.5);
    EXPECT_EQ(actions(), 1);
}

TEST_F(StillFrameEffectTest, HideDuringShowStopsShowAndEndsInvisible)
{
    item->colour.a = 0.0f;
    ASSERT_TRUE(item->effect.set(*item, STILLFRAME_EFFECT_SHOW, 1.0f));
    frame(0.1);
    // The frame before started the fade, so this one brings alpha about halfway before Hide takes
    // over.
    frame(0.5);
    ASSERT_TRUE(item->effect.set(*item, STILLFRAME_EFFECT_HIDE, 1.0f));
    EXPECT_FALSE(item->effect.running(STILLFRAME_EFFECT_SHOW));
    // Hide ends within these ten frames. The single action is its own, so the Show it stopped
    // raised none.
    for (int32_t i = 0; i < 10; ++i)
        frame(0.1);
    EXPECT_FALSE(item->visible());
    EXPECT_EQ(item->colour.a, 0.0f);
    EXPECT_EQ(actions(), 1);
}

TEST_F(StillFrameEffectTest, ZeroDurationsCompleteAtOnceAndNoneStopsAllSilently)
{
    struct Case {
        STILLFRAME_EFFECT kind;
        double now;
        const char* what;
    };
    // These times are written straight into the clock, which even goes back from 0.5 to 0.1. In
    // binary 0.1 is not exact, so an end found by adding and subtracting times could miss by a
    // rounding error.
    const Case cases[] = {
        {STILLFRAME_EFFECT_MOVE, 0.0, "started at the clock's start"},
        {STILLFRAME_EFFECT_SIZE, 0.5, "started later"},
        {STILLFRAME_EFFECT_ROTATE, 0.1, "a clock a sum cannot give back exactly"},
    };
    // All three aims are set up front; each case then starts the one effect that uses its own.
    item->effect.moveX = 300.0f;
    item->effect.sizeX = 10.0f;
    item->effect.angle = 90.0f;
    int32_t expected = 0;
    for (const Case& c : cases) {
        game.time.game.time = c.now;
        ASSERT_TRUE(item->effect.set(*item, c.kind, 0.0f));
        // The step adds no time, so the effect has to finish at the very moment it started.
        layer->update(game.step(0.0));
        EXPECT_EQ(actions(), ++expected) << c.what;
    }
    EXPECT_EQ(item->x, 300.0f);
    EXPECT_EQ(item->width, 10.0f);
    EXPECT_EQ(item->angle, 90.0f);

    ASSERT_TRUE(item->effect.set(*item, STILLFRAME_EFFECT_MOVE, 5.0f));
    ASSERT_TRUE(item->effect.set(*item, STILLFRAME_EFFECT_SHOW, 5.0f));
    // NONE stops both running effects. The 10 s frame goes well past their 5 s, and the unchanged
    // count shows that neither reported completion.
    ASSERT_TRUE(item->effect.set(*item, STILLFRAME_EFFECT_NONE, 1.0f));
    frame(10.0);
    EXPECT_EQ(actions(), expected);
    EXPECT_FALSE(item->effect.running(STILLFRAME_EFFECT_MOVE));
    // The highest effect named in these tests is ScrollMove, 11; the number after it is refused
    // and logged.
    EXPECT_FALSE(item->effect.set(*item, 12, 1.0f));
    EXPECT_TRUE(logged("[panel]:setEffect(12): Invalid effect"));
}

TEST_F(StillFrameEffectTest, AnimateStepsThroughTheStripAtItsSpeed)
{
    item->image.animFrames = 4;
    item->image.animSpeed = 10;
    // The huge duration keeps the effect from ending; at speed 10 the cell changes every 0.1 s.
    ASSERT_TRUE(item->effect.set(*item, STILLFRAME_EFFECT_ANIMATE, 1e10f));
    std::vector<int32_t> cells;
    frame(0.0);
    for (int32_t i = 0; i < 6; ++i) {
        // The cell is noted before the clock moves, so the list starts with 0 and wraps after 3,
        // the last of four cells.
        cells.push_back(item->image.stripFrame);
        frame(0.1);
    }
    EXPECT_EQ(cells, (std::vector<int32_t> {0, 1, 2, 3, 0, 1}));
    EXPECT_TRUE(item->effect.running(STILLFRAME_EFFECT_ANIMATE));
}

TEST_F(StillFrameEffectTest, MoveAndTraceHeadForTheirAims)
{
    item->x = 100.0f;
    item->effect.moveX = 200.0f;
    ASSERT_TRUE(item->effect.set(*item, STILLFRAME_EFFECT_MOVE, 2.0f));
    // A frame of no length starts the move, so the next full second counts: half of 2 s takes x
    // from 100 to 150.
    frame(0.0);
    frame(1.0);
    EXPECT_FLOAT_EQ(item->x, 150.0f);
    frame(1.0);
    EXPECT_EQ(item->x, 200.0f);

    // Trace never ends; at its aim the item stays.
    game.pointerX = 200.0f;
    game.pointerY = 0.0f;
    // Item and pointer now share one place, so any drift during the five frames would show.
    item->y = 0.0f;
    ASSERT_TRUE(item->effect.set(*item, STILLFRAME_EFFECT_TRACE, 1.0f));
    for (int32_t i = 0; i < 5; ++i)
        frame(0.1);
    EXPECT_EQ(item->x, 200.0f);
    EXPECT_EQ(item->y, 0.0f);
    EXPECT_TRUE(item->effect.running(STILLFRAME_EFFECT_TRACE));
    game.pointerX = 500.0f;
    frame(0.1);
    EXPECT_GT(item->x, 200.0f);
}

TEST_F(StillFrameEffectTest, BlurDrawsThreeCopiesARingTrailingUpLeft)
{
    item->setRectangle(100.0f, 100.0f, 10.0f, 10.0f);
    item->effect.blur = 2;
    item->effect.blurPower = 1.0f;
    const std::vector<StillFrameDrawItem> drawn = drawnRecords();
    // The item itself plus two rings of three copies makes 1 + 2 * 3 = 7 records.
    ASSERT_EQ(drawn.size(), 7u);
    struct Copy {
        float dx, dy, alpha;
    };
    // The rings lie 2.5 and 5 units out. Dividing by the root of 2 keeps the diagonal copy at that
    // distance, about 1.77 and 3.54 along each axis.
    const float r1 = 2.5f / std::sqrt(2.0f);
    const float r2 = 5.0f / std::sqrt(2.0f);
    const Copy copies[] = {{-r1, -r1, 1.0f / 3}, {-2.5f, 0.0f, 1.0f / 3}, {0.0f, -2.5f, 1.0f / 3},
        {-r2, -r2, 0.2f}, {-5.0f, 0.0f, 0.2f}, {0.0f, -5.0f, 0.2f}};
    for (size_t i = 0; i < 6; ++i) {
        // Record 0 is skipped, so copy i is found at i + 1.
        EXPECT_NEAR(drawn[i + 1].x - 100.0f, copies[i].dx, 1e-4) << i;
        EXPECT_NEAR(drawn[i + 1].y - 100.0f, copies[i].dy, 1e-4) << i;
        EXPECT_NEAR(drawn[i + 1].alpha, copies[i].alpha, 1e-6) << i;
    }
    // The game's own blur switch wins over the item's setting, which is still 2 rings.
    game.blur = false;
    EXPECT_EQ(drawnRecords().size(), 1u);
}

TEST_F(StillFrameEffectTest, ScriptsStartEffectsAndReadTheirValues)
{
    // Fractions are cut toward zero: -0.2 gives 0 where rounding down would give -1, and 2.7 gives
    // 2 where rounding would give 3. Asking about an unknown effect answers false and raises no
    // error.
    const std::pair<const char*, const char*> cases[] = {
        {"local i = stillframe:get('panel') i.scrollX = 1.5 return i.scrollX", "1"},
        {"local i = stillframe:get('panel') i.scrollX = -0.2 return i.scrollX", "0"},
        {"local i = stillframe:get('panel') i.blur = 2.7 return i.blur", "2"},
        {"return Image.ScrollMove", "11"},
        {"local i = stillframe:get('panel') i.av = 45 i:setEffect(Image.Rotate, 1) return i:testEffect(Image.Rotate)",
            "true"},
        {"return stillframe:get('panel'):testEffect(12)", "false"},
    };
    for (const auto& [code, expected] : cases)
        EXPECT_EQ(lua.eval(code), expected) << code;
}

} // namespace
} // namespace kv
