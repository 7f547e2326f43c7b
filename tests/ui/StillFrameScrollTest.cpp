// An item scrolling the items attached to it: the overflow, the events,
// knobs dragged and following, where children are drawn, and the slots a
// deleted knob leaves.
#include "ui/StillFrameWorldFake.h"

#include "core/script/LuaTestState.h"
#include "ui/StillFrameScript.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

class StillFrameScrollTest : public test::StillFrameWorldFixture, public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ready());
        registerStillFrameScript(lua.L(), *layer);
        world.L = lua.L();
        // Every scroll handler notes its event's name in the global `seen`.
        ASSERT_EQ(lua.run(R"(
            seen = ""
            local function note(event) return function(item) seen = seen .. event .. ";" end end
            xShow, xHide, yShow, yHide = note("XShow"), note("XHide"), note("YShow"), note("YHide")
            xEnter, xLeave, yEnter, yLeave = note("XEnter"), note("XLeave"), note("YEnter"), note("YLeave")
        )"), "");
    }
    void TearDown() override { render.release(); }

    // A 200 x 100 viewport at (100, 100) with every scroll handler.
    StillFrameScriptDataItem* viewport()
    {
        StillFrameScriptDataItem* owner = box("list", 100.0f, 100.0f, 200.0f, 100.0f);
        const char* handlers[] = {"xShow", "xHide", "yShow", "yHide", "xEnter", "xLeave", "yEnter", "yLeave"};
        for (int32_t i = 0; i < 8; ++i)
            EXPECT_TRUE(owner->events.set(S_EVENT_ON_SCROLL_X_SHOW + i, handlers[i],
                StillFrameScriptDataItem::TYPE_NAME, "list"));
        return owner;
    }
    StillFrameScriptDataItem* child(StillFrameScriptDataItem* owner, const char* name, float x, float width)
    {
        StillFrameScriptDataItem* item = box(name, x, owner->y, width, 20.0f);
        EXPECT_TRUE(item->attachImage(owner));
        return item;
    }
    std::string seen()
    {
        const std::string text = lua.eval("return seen");
        (void)lua.run("seen = ''");
        return text;
    }

    test::LuaTestState lua;
};

TEST_F(StillFrameScrollTest, TheFirstUpdateReportsTheState)
{
    struct Case {
        const char* what;
        float childWidth;
        const char* knobs[3];
        const char* expected;
    };
    const Case cases[] = {
        {"fits, X knob", 150.0f, {"knob", "", ""}, "XHide;XEnter;"},
        {"overflows, X knob", 600.0f, {"knob", "", ""}, "XShow;XEnter;"},
        {"fits, Y knob", 150.0f, {"", "knob", ""}, "YHide;YEnter;"},
        {"overflows across, XY knob", 600.0f, {"", "", "knob"}, "XShow;YHide;XEnter;YEnter;"},
    };
    for (const Case& c : cases) {
        data().clear();
        StillFrameScriptDataItem* owner = viewport();
        child(owner, "entry", 100.0f, c.childWidth);
        box("knob", 100.0f, 200.0f, 20.0f, 20.0f);
        ASSERT_TRUE(owner->scroll.setup(data(), *owner, c.knobs[0], c.knobs[1], c.knobs[2])) << c.what;
        frame();
        EXPECT_EQ(seen(), c.expected) << c.what;
        frame();
        EXPECT_EQ(seen(), "") << c.what;
    }
}

TEST_F(StillFrameScrollTest, AChildGrowingPastTheEdgeShowsTheScrollOnce)
{
    StillFrameScriptDataItem* owner = viewport();
    StillFrameScriptDataItem* entry = child(owner, "entry", 100.0f, 150.0f);
    StillFrameScriptDataItem* knob = box("knob", 0.0f, 200.0f, 20.0f, 20.0f);
    ASSERT_TRUE(owner->scroll.setup(data(), *owner, "knob", "", ""));
    frame();
    EXPECT_EQ(seen(), "XHide;XEnter;");
    EXPECT_EQ(owner->scroll.rangeX, 0.0f);
    // The knob stays at the start.
    EXPECT_EQ(knob->x, 100.0f);
    entry->width = 260.0f;
    frame();
    EXPECT_EQ(seen(), "XShow;");
    EXPECT_EQ(owner->scroll.rangeX, 60.0f);
    frame();
    EXPECT_EQ(seen(), "");
}

TEST_F(StillFrameScrollTest, DraggingTheXKnobScrollsAndReachesTheEnds)
{
    StillFrameScriptDataItem* owner = viewport();
    child(owner, "entry", 100.0f, 600.0f);
    StillFrameScriptDataItem* knob = box("knob", 100.0f, 210.0f, 40.0f, 20.0f);
    ASSERT_TRUE(owner->scroll.setup(data(), *owner, "knob", "", ""));
    frame();
    EXPECT_EQ(seen(), "XShow;XEnter;");

    // Grabbed 5 units right of its left edge: the pointer may travel from
    // the owner's left edge to its right edge less the knob, plus the grab.
    world.pointerX = 105.0f;
    world.pointerY = 215.0f;
    ASSERT_EQ(lua.run("assert(stillframe:get('knob'):attach(false))"), "");
    EXPECT_TRUE(knob->attachedToPointer());
    EXPECT_EQ(world.limitCalls, 1);
    EXPECT_EQ(world.limits, (std::array<float, 4> {105.0f, -1.0f, 265.0f, -1.0f}));

    // The owner reads the knob where the knob's own update of the frame
    // before left it, and reports a value in the frame after it was set.
    world.pointerX = 265.0f;
    frame();
    frame();
    EXPECT_EQ(owner->scrollX, -1.0f);
    EXPECT_EQ(seen(), "");
    frame();
    EXPECT_EQ(seen(), "XEnter;");
    frame();
    EXPECT_EQ(seen(), "");
    world.pointerX = 185.0f;
    for (int32_t i = 0; i < 3; ++i)
        frame();
    EXPECT_EQ(owner->scrollX, -0.5f);
    EXPECT_EQ(seen(), "XLeave;");
    EXPECT_EQ(lua.eval("return stillframe:get('list').scrollX"), "0.5");

    // Let go: the knob follows the scroll value instead.
    ASSERT_EQ(lua.run("stillframe:get('knob'):deattach()"), "");
    owner->scrollX = -0.25f;
    frame();
    EXPECT_EQ(knob->x, 140.0f);
}

TEST_F(StillFrameScrollTest, AnXYKnobAloneHoldsThePointer)
{
    StillFrameScriptDataItem* owner = viewport();
    child(owner, "entry", 100.0f, 600.0f);
    StillFrameScriptDataItem* knob = box("knob", 150.0f, 150.0f, 10.0f, 10.0f);
    ASSERT_TRUE(owner->scroll.setup(data(), *owner, "", "", "knob"));
    frame();
    world.pointerX = 155.0f;
    world.pointerY = 160.0f;
    ASSERT_EQ(lua.run("stillframe:get('knob'):attach(true)"), "");
    EXPECT_EQ(world.limits, (std::array<float, 4> {155.0f, 160.0f, 155.0f, 160.0f}));
    EXPECT_EQ(knob->link.ax, 0.0f);
    frame();
    frame();
    EXPECT_EQ(knob->x, 155.0f);
    EXPECT_EQ(owner->scrollX, 0.0f);
    EXPECT_EQ(owner->scrollY, 0.0f);
}

TEST_F(StillFrameScrollTest, ChildrenAreDrawnShiftedByTheScroll)
{
    StillFrameScriptDataItem* owner = box("owner", 100.0f, 200.0f, 100.0f, 50.0f);
    StillFrameScriptDataItem* wide = box("wide", 100.0f, 200.0f, 500.0f, 50.0f);
    StillFrameScriptDataItem* placed = box("placed", 110.0f, 220.0f, 10.0f, 10.0f);
    box("knob", 0.0f, 0.0f, 10.0f, 10.0f);
    ASSERT_TRUE(wide->attachImage(owner));
    ASSERT_TRUE(placed->attachImage(owner));
    ASSERT_TRUE(owner->scroll.setup(data(), *owner, "knob", "", ""));
    frame();
    ASSERT_EQ(owner->scroll.rangeX, 400.0f);
    ASSERT_EQ(owner->scroll.rangeY, 0.0f);
    owner->scrollX = -0.5f;
    frame();
    EXPECT_EQ(placed->x, -90.0f);
    EXPECT_EQ(placed->y, 220.0f);

    ASSERT_EQ(lua.run("stillframe:get('owner').scrollX = 0.25"), "");
    EXPECT_EQ(owner->scrollX, -0.25f);
    frame();
    EXPECT_EQ(wide->x, 0.0f);
    EXPECT_EQ(placed->x, 10.0f);
}

TEST_F(StillFrameScrollTest, AMoveUnderAScrolledParentWaits)
{
    StillFrameScriptDataItem* owner = viewport();
    StillFrameScriptDataItem* entry = child(owner, "entry", 100.0f, 150.0f);
    box("knob", 0.0f, 0.0f, 10.0f, 10.0f);
    entry->effect.moveX = 500.0f;
    ASSERT_TRUE(entry->effect.set(*entry, STILLFRAME_EFFECT_MOVE, 0.2f));
    ASSERT_TRUE(owner->scroll.setup(data(), *owner, "knob", "", ""));
    for (int32_t i = 0; i < 5; ++i)
        frame();
    EXPECT_TRUE(entry->effect.running(STILLFRAME_EFFECT_MOVE));
    EXPECT_EQ(entry->x, 100.0f);
    // Without knobs the parent no longer scrolls, and the move ends.
    ASSERT_TRUE(owner->scroll.setup(data(), *owner, "", "", ""));
    for (int32_t i = 0; i < 5; ++i)
        frame();
    EXPECT_FALSE(entry->effect.running(STILLFRAME_EFFECT_MOVE));
}

TEST_F(StillFrameScrollTest, KnobsAreNamedOnceAndAnswerTheirOwner)
{
    StillFrameScriptDataItem* owner = viewport();
    box("knobx", 0.0f, 0.0f, 10.0f, 10.0f);
    box("knoby", 0.0f, 0.0f, 10.0f, 10.0f);
    const std::pair<const char*, const char*> cases[] = {
        {"return list:setupScroll('nox', '', '')", "false"},
        {"return list:setupScroll('knobx', 'noy', '')", "false"},
        {"return list:setupScroll('', '', 'noxy')", "false"},
        {"return list:getScrollX()", "nil"},
        {"return list:setupScroll('knobx', 'knoby', '')", "true"},
        {"return list:getScrollX():getName() .. list:getScrollY():getName()", "knobxknoby"},
        {"return list:getScrollXY()", "nil"},
        {"return list:setupScroll('knobx', '', '')", "false"},
        {"return list:getScrollY():getName()", "knoby"},
        {"return list:setupScroll('', '', '')", "true"},
        {"return list:setupScroll('', 'knobx', '')", "true"},
        {"return list:wrapScrollX(50)", "0"},
    };
    ASSERT_EQ(lua.run("list = stillframe:get('list')"), "");
    for (const auto& [code, expected] : cases)
        EXPECT_EQ(lua.eval(code), expected) << code;
    EXPECT_TRUE(logged("Fail setup scroll [list]: controller sf X [nox] not found"));
    EXPECT_TRUE(logged("Fail setup scroll [list]: controller sf Y [noy] not found"));
    EXPECT_TRUE(logged("Fail setup scroll [list]: controller sf XY [noxy] not found"));
    EXPECT_TRUE(logged("Can't assign scroll controller [knobx] to [list] : Already assigned to [list]"));
    EXPECT_EQ(data().findByScroll(data().find("knobx")), owner);
}

// Faults: a deleted knob stays in no slot; a knob as wide as its owner has
// no travel to divide by; nothing to overflow wraps to 0.
TEST_F(StillFrameScrollTest, ADeletedKnobLeavesItsSlot)
{
    StillFrameScriptDataItem* owner = viewport();
    box("knob", 0.0f, 0.0f, 10.0f, 10.0f);
    ASSERT_TRUE(owner->scroll.setup(data(), *owner, "knob", "knob", ""));
    data().deleteByName("knob");
    EXPECT_EQ(owner->scroll.x, nullptr);
    EXPECT_EQ(owner->scroll.y, nullptr);
    EXPECT_FALSE(owner->scroll.hasControllers());
    frame();

    // The layer's root outlives a clear of the layer; the knobs its slots
    // named do not.
    StillFrameScriptDataItem& root = data().root();
    box("knob", 0.0f, 0.0f, 10.0f, 10.0f);
    ASSERT_TRUE(root.scroll.setup(data(), root, "knob", "", ""));
    data().clear();
    EXPECT_FALSE(root.scroll.hasControllers());
}

TEST_F(StillFrameScrollTest, AKnobAsWideAsItsOwnerSetsNoScroll)
{
    StillFrameScriptDataItem* owner = viewport();
    child(owner, "entry", 100.0f, 600.0f);
    StillFrameScriptDataItem* knob = box("knob", 100.0f, 100.0f, 200.0f, 100.0f);
    ASSERT_TRUE(owner->scroll.setup(data(), *owner, "knob", "knob", ""));
    owner->scrollX = -0.5f;
    world.pointerX = world.pointerY = 150.0f;
    knob->attachPointer(world.pointerX, world.pointerY);
    frame();
    EXPECT_EQ(owner->scrollX, -0.5f);
    EXPECT_EQ(owner->scrollY, 0.0f);
}

TEST_F(StillFrameScrollTest, NothingToOverflowWrapsToZero)
{
    StillFrameScriptDataItem* owner = viewport();
    box("knob", 0.0f, 0.0f, 10.0f, 10.0f);
    ASSERT_TRUE(owner->scroll.setup(data(), *owner, "knob", "", ""));
    frame();
    EXPECT_EQ(owner->scroll.wrapX(30.0f), 0.0f);
    EXPECT_EQ(owner->scroll.wrapY(30.0f), 0.0f);
    child(owner, "entry", 100.0f, 500.0f);
    frame();
    EXPECT_FLOAT_EQ(owner->scroll.wrapX(30.0f), 0.1f);
}

} // namespace
} // namespace kv
