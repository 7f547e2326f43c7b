// The pointer over the items and the events it raises: which item is
// hovered, where mouse buttons go, how handlers are named and called, and
// deletion from inside handlers.
#include "ui/StillFrameFixture.h"

#include "core/script/LuaTestState.h"
#include "core/util/ColorScript.h"
#include "ui/StillFrameScript.h"

#include <gtest/gtest.h>

#include <limits>

namespace kv {
namespace {

// Moves a fake pointer over items and checks which one is hovered, which events are raised and in
// what order. The Lua handlers write into one global string, which seen() returns and empties, so
// a check covers what happened since the last one. Hovering is brought up to date by a layer
// update, by updateHover() or by a button press. Later tests let handlers fail, delete items or
// clear the layer while an event is running.
constexpr int32_t MBTN0 = 6;
constexpr int32_t MBTN1 = 7;

// The handlers are Lua globals because items refer to them by name. The script classes and
// handlers must be in place before a test creates its buttons.
class StillFrameEventsTest : public test::StillFrameFixture, public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ready());
        registerStillFrameScript(lua.L(), *layer);
        registerColorScript(lua.L());
        game.L = lua.L();
        // Every handler notes "event name" in the global `seen`.
        ASSERT_EQ(lua.run(R"(
            seen = ""
            local function note(event) return function(item) seen = seen .. event .. " " .. item:getName() .. ";" end end
            over, out, down, up, down1, up1, action = note("over"), note("out"), note("down"), note("up"),
                note("down1"), note("up1"), note("action")
        )"), "");
    }
    void TearDown() override { render.release(); }

    // A 100 x 100 item at (x, 0) of that order, with every pointer handler.
    StillFrameScriptDataItem* button(const char* name, float x, int32_t order)
    {
        StillFrameScriptDataItem* item = data().create(name);
        item->setRectangle(x, 0.0f, 100.0f, 100.0f);
        item->order = order;
        // The loop uses the event number as the index, so this order must match the event numbers,
        // with "action" last. An event added before S_EVENT_ON_ACTION needs a name here, or the
        // loop reads past the end of the array.
        const char* handlers[] = {"over", "out", "down", "up", "down1", "up1", "action"};
        for (int32_t event = 0; event <= S_EVENT_ON_ACTION; ++event)
            EXPECT_TRUE(item->events.set(event, handlers[event], StillFrameScriptDataItem::TYPE_NAME, name));
        return item;
    }
    // Reading also empties the note, so calling this and ignoring the result discards events that
    // a test does not care about.
    std::string seen()
    {
        const std::string text = lua.eval("return seen");
        (void)lua.run("seen = ''");
        return text;
    }
    // This moves the pointer alone; nothing is hovered or raised until the layer next looks at it.
    void pointAt(float x, float y)
    {
        game.pointerX = x;
        game.pointerY = y;
    }

    test::LuaTestState lua;
};

TEST_F(StillFrameEventsTest, TheHoveredItemIsTheHighestOrderThenTheLaterOne)
{
    struct Case {
        int32_t firstOrder, secondOrder;
        const char* hovered; // "" for none
        const char* what;
    };
    // The boxes cover x from 0 to 100 and from 50 to 150, so the pointer at 75 lies in both and
    // the orders alone decide.
    const Case cases[] = {
        {0, 0, "second", "equal orders: the later item"},
        {1, 0, "first", "the higher order"},
        {-1, -1, "", "an order below 0 is never hovered"},
        {-1, 0, "second", "order 0 is"},
    };
    for (const Case& c : cases) {
        data().clear();
        StillFrameScriptDataItem* first = button("first", 0.0f, c.firstOrder);
        button("second", 50.0f, c.secondOrder);
        first->colour.a = 0.0f; // transparent items are hovered all the same
        pointAt(75.0f, 50.0f);
        data().updateHover();
        // No hovered item is turned into an empty name, to match the cases that expect none.
        EXPECT_EQ(data().hovered() ? data().hovered()->name() : "", c.hovered) << c.what;
    }
    // Without a handler for the pointer, an item is never hovered.
    data().clear();
    // The pointer is still over this box, and an action handler alone is not enough to make it
    // hovered.
    StillFrameScriptDataItem* plain = data().create("plain");
    plain->setRectangle(0.0f, 0.0f, 100.0f, 100.0f);
    ASSERT_TRUE(plain->events.set(S_EVENT_ON_ACTION, "action", StillFrameScriptDataItem::TYPE_NAME, "plain"));
    data().updateHover();
    EXPECT_EQ(data().hovered(), nullptr);
    EXPECT_EQ(lua.eval("return stillframe:selected()"), "nil");

    // A pointer no screen has (a restored cursor at the float's limits, or
    // not a number) hovers nothing.
    data().clear();
    // The box reaches a million units each way, so the coordinate left at 10 is well inside it.
    button("wide", 0.0f, 0)->setRectangle(-1.0e6f, -1.0e6f, 2.0e6f, 2.0e6f);
    // Each value is tried as x and then as y. Comparisons with a NaN are false, so a check that
    // only asks whether the pointer is outside would let it through.
    for (const float far : {-std::numeric_limits<float>::max(), std::numeric_limits<float>::infinity(),
             std::numeric_limits<float>::quiet_NaN()}) {
        pointAt(far, 10.0f);
        data().updateHover();
        EXPECT_EQ(data().hovered(), nullptr) << far;
        pointAt(10.0f, far);
        data().updateHover();
        EXPECT_EQ(data().hovered(), nullptr) << far;
    }
    pointAt(10.0f, 10.0f);
    data().updateHover();
    EXPECT_NE(data().hovered(), nullptr) << "a pointer on the screen still hovers it";
}

TEST_F(StillFrameEventsTest, OverAndOutFollowThePointerOnlyWhileItDrivesThePointer)
{
    button("a", 0.0f, 0);
    button("b", 200.0f, 0);
    pointAt(50.0f, 50.0f);
    layer->update(game.step(0.1));
    // The box of a ends at 100 and that of b starts at 200, so this move leaves one and enters the
    // other. The old item hears "out" before the new one hears "over".
    pointAt(250.0f, 50.0f);
    layer->update(game.step(0.1));
    EXPECT_EQ(seen(), "over a;out a;over b;");
    EXPECT_EQ(lua.eval("return stillframe:selected():getName()"), "b");
    // A camera mode whose input class is neither 2 nor 3: nothing is hovered.
    game.pointerInputClass = 1;
    layer->update(game.step(0.1));
    EXPECT_EQ(seen(), "out b;");
    // With nothing hovered, the press is reported as unused and no handler runs.
    EXPECT_FALSE(layer->onKey(MBTN0, true));
    EXPECT_EQ(seen(), "");
}

TEST_F(StillFrameEventsTest, MouseButtonsGoToTheHoveredItemAndThoseFollowingThePointer)
{
    struct Case {
        int32_t key;
        bool pressed;
        bool swapped;
        const char* sent;
    };
    // Swapping exchanges the buttons: key 7 then raises "down" and key 6 raises "up1". Key 8 is
    // neither button and is passed on.
    const Case cases[] = {
        {MBTN0, true, false, "down b;"},
        {MBTN0, false, false, "up b;"},
        {MBTN1, true, false, "down1 b;"},
        {MBTN1, false, false, "up1 b;"},
        {MBTN1, true, true, "down b;"},
        {MBTN0, false, true, "up1 b;"},
        {8, true, false, ""},
    };
    button("b", 0.0f, 0);
    pointAt(50.0f, 50.0f);
    // The update makes b the hovered item, and the "over" it raises is thrown away so that the
    // cases see button events alone.
    layer->update(game.step(0.1));
    (void)seen();
    for (const Case& c : cases) {
        game.swapped = c.swapped;
        // The return value says whether the key was used, so it must be true exactly when a case
        // expects an event.
        EXPECT_EQ(layer->onKey(c.key, c.pressed), *c.sent != '\0') << c.sent;
        EXPECT_EQ(seen(), c.sent);
    }
    // An item following the pointer gets the button too, after the hovered one.
    game.swapped = false;
    // The box stands at x = 500, far from the pointer, so this item can get the button through its
    // link alone.
    StillFrameScriptDataItem* cursor = button("cursor", 500.0f, 0);
    cursor->link.flags = StillFrameItemLink::POINTER;
    EXPECT_TRUE(layer->onKey(MBTN0, true));
    EXPECT_EQ(seen(), "down b;down cursor;");
    // Off every item, only the follower.
    pointAt(300.0f, 300.0f);
    // No frame runs after the pointer moved, yet "out b" comes first: the key handling refreshes
    // the hovered item before it sends the button.
    EXPECT_TRUE(layer->onKey(MBTN0, false));
    EXPECT_EQ(seen(), "out b;up cursor;");
}

TEST_F(StillFrameEventsTest, ALabelWithTextPassesItsEventsToItsParent)
{
    button("button", 0.0f, 0);
    // The label covers the same box with a higher order, so without the rule for labels it would
    // take the events itself.
    StillFrameScriptDataItem* label = button("label", 0.0f, 1);
    // The link is written directly with zero offsets, which keeps the label exactly on its parent.
    label->link = {StillFrameItemLink::ATTACHED, data().find("button"), 0.0f, 0.0f};
    // Three empty glyphs are enough to make the item count as having text.
    label->glyphs.resize(3);
    pointAt(50.0f, 50.0f);
    layer->update(game.step(0.1));
    EXPECT_TRUE(layer->onKey(MBTN0, true));
    EXPECT_EQ(seen(), "over button;down button;");
}

TEST_F(StillFrameEventsTest, HandlersAreNamedOnceAndAFailingOneDoesNotStopTheNext)
{
    // Event 2 is the press and 3 the release. The first name given to an event stays, and a second
    // is refused. An empty name is refused too but does not take the place, so "up" can still be
    // set. Calling event 2 returns true even though its handler raises an error.
    ASSERT_EQ(lua.run(R"(
        function broken(item) error("no") end
        local item = stillframe:create("item")
        assert(item:setEvent(2, "broken"))
        assert(not item:setEvent(2, "down"))
        assert(item:getEvent(2) == "broken")
        assert(item:getEvent(5) == "")
        assert(not item:setEvent(3, ""))
        assert(item:setEvent(3, "up"))
        assert(item:call_event(2))
        assert(item:call_event(3))
    )"), "");
    EXPECT_TRUE(logged("Can't set event StillFrameScriptDataItem::[item].onMouseDown = [down]: Already assigned to "
                       "[broken]"));
    // The log names the handler and the item, but shows "Unknown" and not the text "no" given to
    // error.
    EXPECT_TRUE(logged("Exception broken(StillFrameScriptDataItem* [item]): Unknown"));
    EXPECT_EQ(seen(), "up item;");
    // Nothing runs while the script blocks events.
    game.blocked = true;
    // A blocked call is no script error; the handler is simply not run, and the note stays empty.
    EXPECT_EQ(lua.run("stillframe:get('item'):call_event(3)"), "");
    EXPECT_EQ(seen(), "");
}

TEST_F(StillFrameEventsTest, AnItemCannotDeleteItselfFromItsHandlerButAnotherCan)
{
    // c raises event 7 on itself from inside event 3 and then tries to delete itself. When the
    // inner handler returns, the outer one is still running, so a plain flag cleared at that point
    // would let the deletion through. A depth that goes 1, 2, 1 still refuses it.
    ASSERT_EQ(lua.run(R"(
        function selfDelete(item) stillframe:delete(item) end
        function deleteOther(item) stillframe:delete("victim") end
        -- Raising another event on itself must not lift the refusal.
        function nested(item) item:call_event(7) stillframe:delete(item) end
        function inner(item) end
        local a = stillframe:create("a")
        a:setEvent(3, "selfDelete")
        local b = stillframe:create("b")
        b:setEvent(3, "deleteOther")
        stillframe:create("victim")
        local c = stillframe:create("c")
        c:setEvent(3, "nested")
        c:setEvent(7, "inner")
        a:call_event(3)
        b:call_event(3)
        c:call_event(3)
    )"), "");
    EXPECT_EQ(loggedTimes("**DELETING IGNORED** Image [a] cannot delete self inside event handler. Delete method "
                          "must be in 'release' method."),
        1);
    EXPECT_TRUE(logged("**DELETING IGNORED** Image [c] cannot delete self inside event handler. Delete method "
                       "must be in 'release' method."));
    // Deleting another item from inside a handler works at once; the refusal covers the item whose
    // handler is running.
    EXPECT_EQ(data().find("victim"), nullptr);
    EXPECT_NE(data().find("a"), nullptr);
    EXPECT_NE(data().find("c"), nullptr);
    // The depth must return to 0, or c could not be deleted later either.
    EXPECT_EQ(data().find("c")->handlerDepth(), 0);
    // Outside its handler, it goes.
    EXPECT_EQ(lua.run("stillframe:delete('a')"), "");
    EXPECT_EQ(data().find("a"), nullptr);
}

TEST_F(StillFrameEventsTest, HandlersThatClearTheLayerLeaveNothingBehind)
{
    // wipe may name clearLayer before it exists, since Lua looks up a global when the call runs.
    // The function must be set before the first event is raised.
    ASSERT_EQ(lua.run(R"(
        function wipe(item) clearLayer() end
        local a = stillframe:create("a")
        a:setEvent(3, "wipe")
        for i = 1, 3 do stillframe:create("$auto"):setEvent(3, "wipe") end
    )"), "");
    // The layer's address travels as the closure's one upvalue, because a lambda that captures
    // cannot be passed to Lua as a C function.
    lua_pushlightuserdata(lua.L(), layer);
    // The 1 after the function is the number of upvalues; Lua takes them off the stack and leaves
    // the closure, which lua_setglobal then removes.
    lua_pushcclosure(lua.L(),
        [](lua_State* L) {
            static_cast<StillFrameCore*>(lua_touserdata(L, lua_upvalueindex(1)))->clear();
            return 0;
        },
        1);
    lua_setglobal(lua.L(), "clearLayer");
    // The item's own handler clears the layer that holds it. Its deletion is refused while the
    // handler runs, yet no item is left once the call has returned.
    EXPECT_EQ(lua.run("stillframe:get('a'):call_event(3)"), "");
    EXPECT_EQ(data().count(), 0);
    EXPECT_TRUE(logged("Image [a] cannot delete self inside event handler. Delete method must be in 'release' "
                       "method."));
    // Every item wipes the layer from a pass over the pointer's followers.
    for (int32_t i = 0; i < 3; ++i) {
        // None of these is under test as the hovered item; they get the release because they
        // follow the pointer.
        StillFrameScriptDataItem* item = data().create("$auto");
        item->link.flags = StillFrameItemLink::POINTER;
        ASSERT_TRUE(item->events.set(S_EVENT_ON_MOUSE_UP, "wipe", StillFrameScriptDataItem::TYPE_NAME, "x"));
    }
    // The first handler empties the list while the button is still being sent to the followers, so
    // that pass has to cope with items vanishing under it.
    EXPECT_TRUE(layer->onKey(MBTN0, false));
    EXPECT_EQ(data().count(), 0);
}

TEST_F(StillFrameEventsTest, GeneratedNamesAreFoundAndTheLayersScriptMembersAnswer)
{
    // The rows share one Lua state and run in order: "p" is created in one row and used by the
    // rows after it. Switching physics on is accepted but reads back as false.
    const std::pair<const char*, const char*> cases[] = {
        {"local a, b = stillframe:create('$auto'), stillframe:create('$auto') "
         "return stillframe:get(a:getName()) == a and stillframe:get(b:getName()) == b and a ~= b",
            "true"},
        {"stillframe.event_debug = true return stillframe.event_debug", "true"},
        {"stillframe.onTriggerEnter = 'enter' return stillframe.onTriggerEnter", "enter"},
        {"stillframe:setGravity(0, 1) return 1", "1"},
        {"local i = stillframe:create('p') i.physics_enable = true return i.physics_enable", "false"},
        {"return stillframe:get('p'):childsObject(0)", "nil"},
        {"return stillframe:get('p'):childsCount()", "0"},
        {"local i = stillframe:get('p') i.shadow_dx = 3 i.alpha_test = true return i.shadow_dx .. tostring(i.alpha_test)",
            "3true"},
    };
    for (const auto& [code, expected] : cases)
        EXPECT_EQ(lua.eval(code), expected) << code;
    EXPECT_TRUE(logged("This EXE not support physics"));
    // The item has no children, so even index 0 is invalid: the script gets nil and the log gets
    // the reason.
    EXPECT_TRUE(logged("[p]:getChildObject(): Invalid index"));
}

} // namespace
} // namespace kv
