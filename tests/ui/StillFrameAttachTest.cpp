// What an item follows: another item, the pointer or a model's action
// item, where that puts it each frame, and the links that break.
#include "ui/StillFrameWorldFake.h"

#include "core/script/LuaTestState.h"
#include "ui/StillFrameScript.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

// Runs the layer against a fake world that holds the pointer and a table of named models, and
// checks where attached items stand after a frame. A test places an item, links it, moves what it
// follows, runs a frame and compares exact positions. SetUp stops a test whose layer is not ready,
// and TearDown releases the renderer. The derived fixture below adds a Lua state and goes over the
// same links from scripts.
class StillFrameAttachTest : public test::StillFrameWorldFixture, public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(ready()); }
    void TearDown() override { render.release(); }
};

TEST_F(StillFrameAttachTest, AnAttachedItemKeepsItsOffsetFromWhatItFollows)
{
    struct Case {
        const char* what;
        bool toParent;
        // Zero is the mark for "write nothing", so a case cannot ask for an offset of exactly 0.
        float ax; // written after attaching; 0 keeps the offset taken
        float expectedX, expectedY;
    };
    // The parent (or the pointer) starts at (100, 100) and moves to (300, 400);
    // the item starts at (130, 90).
    const Case cases[] = {
        {"a parent", true, 0.0f, 330.0f, 390.0f},
        {"the pointer", false, 0.0f, 330.0f, 390.0f},
        {"a parent, x left free", true, 100000.0f, 130.0f, 390.0f},
        {"the pointer, x left free", false, -100000.0f, 130.0f, 390.0f},
    };
    // Attaching takes the offset from the places at that moment: 130 - 100 = 30 and 90 - 100 =
    // -10. After the move that gives 300 + 30 = 330 and 400 - 10 = 390. An offset of 100000 either
    // way frees that axis, so x stays at 130 while y still follows.
    for (const Case& c : cases) {
        // Item names are unique in the layer, so the last case's items must go before the same
        // names are used again.
        data().clear();
        world.pointerX = world.pointerY = 100.0f;
        StillFrameScriptDataItem* parent = box("parent", 100.0f, 100.0f, 50.0f, 50.0f);
        StillFrameScriptDataItem* item = box("item", 130.0f, 90.0f, 10.0f, 10.0f);
        if (c.toParent) {
            EXPECT_TRUE(item->attachImage(parent)) << c.what;
            EXPECT_FALSE(item->attachedToPointer()) << c.what;
        } else {
            // The caller hands over the pointer's place, and the offset is measured from it.
            item->attachPointer(world.pointerX, world.pointerY);
            EXPECT_TRUE(item->attachedToPointer()) << c.what;
        }
        // This has to come after attaching, which writes the offset itself and would replace an
        // earlier value.
        if (c.ax != 0.0f)
            item->link.ax = c.ax;
        // One frame runs with nothing moved, so the next one shows following and not just the
        // first placement.
        frame();
        // Parent and pointer go to the same place, so one pair of expected values serves both
        // kinds of link.
        parent->x = world.pointerX = 300.0f;
        parent->y = world.pointerY = 400.0f;
        frame();
        EXPECT_EQ(item->x, c.expectedX) << c.what;
        EXPECT_EQ(item->y, c.expectedY) << c.what;
    }
}

TEST_F(StillFrameAttachTest, AttachingToNothingLeavesTheItemFree)
{
    StillFrameScriptDataItem* parent = box("parent", 0.0f, 0.0f, 10.0f, 10.0f);
    StillFrameScriptDataItem* item = box("item", 50.0f, 60.0f, 10.0f, 10.0f);
    // The item is linked first, so that the null attach below has a link to break.
    ASSERT_TRUE(item->attachImage(parent));
    // A null parent does more than fail: it also clears the link that was there.
    EXPECT_FALSE(item->attachImage(nullptr));
    EXPECT_EQ(item->link.parent, nullptr);
    EXPECT_EQ(item->link.flags, 0u);
    // With the old link and its offset of 50 the item would land at 550; staying at 50 shows that
    // it is free.
    parent->x = 500.0f;
    frame();
    EXPECT_EQ(item->x, 50.0f);
}

TEST_F(StillFrameAttachTest, AModelsActionItemIsFollowedUntilTheModelGoes)
{
    // The 7 comes back in the link and in the log as the model's number. The closing flag tells a
    // real model from another kind of object, which the lamp is.
    world.models["keeper"] = {7, {{"hand", {400.0f, 300.0f}}, {"head", {410.0f, 200.0f}}}, true};
    world.models["lamp"] = {9, {{"top", {0.0f, 0.0f}}}, false};
    StillFrameScriptDataItem* label = box("label", 5.0f, 6.0f, 20.0f, 10.0f);

    struct Refusal {
        const char* model;
        const char* action;
        const char* message;
    };
    // The first two fail on the model, a null name being logged as empty brackets; the third finds
    // the model but not the action item.
    const Refusal refusals[] = {
        {"nobody", nullptr, "Can't find game object with name [nobody]"},
        {nullptr, nullptr, "Can't find game object with name []"},
        {"keeper", "foot", "Attach2Model[label]: model [keeper] action name invalid: >>[foot]<< "},
    };
    for (const Refusal& r : refusals) {
        EXPECT_FALSE(label->attachModel(&world, r.model, r.action)) << r.message;
        EXPECT_TRUE(logged(r.message)) << r.message;
        // A refused attach must leave no half-made link, or the frame below would move the label
        // from x = 5.
        EXPECT_EQ(label->link.flags, 0u) << r.message;
        EXPECT_EQ(label->link.model, 0u) << r.message;
    }
    frame();
    EXPECT_EQ(label->x, 5.0f);

    ASSERT_TRUE(label->attachModel(&world, "keeper", "head"));
    // The low bits hold the model's number and the bits from 24 up hold the action item's index.
    // "head" is the second item, so index 1 gives 7 + 16777216 = 16777223.
    EXPECT_EQ(label->link.model, 7u | 1u << 24);
    // Attaching to a model leaves x without an offset, so the label lands on 410; y becomes 200 -
    // 15 = 185.
    label->link.ay = -15.0f;
    frame();
    EXPECT_EQ(label->x, 410.0f);
    EXPECT_EQ(label->y, 185.0f);

    // The model goes: the link is dropped once, and the item, still
    // attached, follows the pointer from then on (in the same frame's
    // next pass).
    world.models.erase("keeper");
    // The offset outlives the dropped link: the label ends at x = 100 and y = 50 - 15 = 35.
    world.pointerX = 100.0f;
    world.pointerY = 50.0f;
    frame();
    EXPECT_EQ(loggedTimes("Broken link to game object [7] at stillframe [label] : [REMOVE LINK]"), 1);
    EXPECT_EQ(label->link.model, 0u);
    EXPECT_EQ(label->x, 100.0f);
    EXPECT_EQ(label->y, 35.0f);
    // The model number is already 0 here, so a second frame finds no link to break and the count
    // stays at 1.
    frame();
    EXPECT_EQ(loggedTimes("Broken link to game object [7] at stillframe [label] : [REMOVE LINK]"), 1);

    // Attaching accepts the lamp although it is not a model; the kind is checked in the frame,
    // which then drops the link. A null action name is accepted too.
    ASSERT_TRUE(label->attachModel(&world, "lamp", nullptr));
    frame();
    EXPECT_TRUE(logged("Linked object [9] must be a model at stillframe [label]: [REMOVE LINK]"));
    EXPECT_EQ(label->link.model, 0u);
}

class StillFrameAttachScriptTest : public StillFrameAttachTest {
protected:
    void SetUp() override
    {
        // The base must run first, because registration dereferences the layer.
        StillFrameAttachTest::SetUp();
        registerStillFrameScript(lua.L(), *layer);
    }
    // As a member, the state is still alive while TearDown releases the renderer, and is destroyed
    // with the fixture.
    test::LuaTestState lua;
};

TEST_F(StillFrameAttachScriptTest, ScriptsAttachByItemNamePointerAndModel)
{
    world.pointerX = 100.0f;
    world.pointerY = 100.0f;
    world.models["keeper"] = {3, {{"hand", {400.0f, 300.0f}}}, true};
    // A failed assert raises a Lua error, so an empty result means that the whole script passed.
    // The offsets are 120 - 10 = 110 and 90 - 20 = 70 from the parent, then 120 - 100 = 20 and 90
    // - 100 = -10 from the pointer. "PARENT" finds the item because lookup ignores case, and a
    // name that is not found also breaks the present link.
    ASSERT_EQ(lua.run(R"(
        parent = stillframe:create("parent")
        parent.x, parent.y = 10, 20
        item = stillframe:create("item")
        item.x, item.y = 120, 90
        assert(item:attachImage(parent))
        assert(item:getAttachedImage() == parent)
        assert(item.ax == 110 and item.ay == 70)
        assert(not item:attachImage(nil))
        assert(item:getAttachedImage() == nil)
        assert(item:attachSF("PARENT"))
        assert(item:getAttachedImage() == parent)
        assert(not item:attachSF("nowhere"))
        assert(item:getAttachedImage() == nil)
        assert(not item:attachSF(""))
        assert(item:attach(true))
        assert(item.attached and item.ax == 20 and item.ay == -10)
        assert(item:attach(false))
        assert(not item.attached)
        assert(item:attachModel("keeper"))
        assert(item:attachModel("keeper", "hand"))
        assert(not item:attachModel("keeper", "tail"))
        assert(item:attach(true))
        item:deattach()
        assert(not item.attached and item.ax == 0)
    )"), "");
    // An unknown name is no script error: the call returns false and the reason is found in the
    // log.
    EXPECT_TRUE(logged("Can't attach SF [item] to [nowhere]"));
    EXPECT_TRUE(logged("Can't attach SF [item] to []"));
}

} // namespace
} // namespace kv
