// The script classes World and Time over a fake game: constants, the event
// slots and their refusals, raising an event in Lua, the pauses, and the
// clipboard in the game's 8-bit code page.
#include "app/ScriptWorld.h"

#include "core/log/Logger.h"
#include "core/path/PathTable.h"
#include "core/script/EventSlots.h"
#include "core/script/LuaTestState.h"
#include "platform/window/Clipboard.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace kv {
namespace {

// Checks how the script objects world and world.time turn Lua reads, writes and calls into calls
// on a host, using a host that only remembers values and gives fixed answers. Lua code goes
// through the fixture's interpreter into ScriptWorld and on to the fake host, where a test reads
// plain fields or the ordered list of recorded calls. Refusals are checked through the log as well
// as the return value. Event handlers run the other way: a test raises a slot in C++ and looks in
// Lua for what the handler left behind. The host must know the Lua state before an event is
// raised.
struct FakeWorldHost final : WorldHost {
    void requestExit(int32_t code) override { exitCode = code; }
    bool worldPaused() const override { return paused; }
    void pauseWorld(bool on) override { paused = on; }
    bool gameClockPaused() const override { return clockPaused; }
    void setGameClockPaused(bool on) override { clockPaused = on; }
    platform::Clipboard* clipboard() override { return &board; }
    bool importExternalTexture(const char* path) override
    {
        // The path is copied into a std::string, so it must not be null, and the copy stays valid
        // after Lua frees its own string.
        imported = path;
        return true;
    }
    // Handed out by reference, so a name assigned through the world stays in this host and is
    // found again when the slot is raised.
    EventSlots& worldEvents() override { return events; }
    lua_State* worldScriptState() override { return state; }
    bool worldEventsBlocked() const override { return blocked; }
    int32_t worldCameraMode() const override { return cameraMode; }
    void setWorldCameraMode(int32_t mode) override { cameraMode = mode; }
    std::string worldCameraMask() const override { return cameraMask; }
    void setWorldCameraMask(const char* mask) override { cameraMask = mask; }
    bool setMainCharacter(const char*) override { return false; }
    bool setLightSet(const char*, int32_t) override { return false; }
    // The refusal is deliberate input for the forwarding test: the script still reads true from
    // build_rain.
    bool buildRainMap() override { return false; }
    void visible_rain(bool) override {}
    int32_t enumObjCount(int32_t) override { return 0; }
    // The index is put into the name so that a test can see which number arrived: a script's 1
    // comes back as "#0".
    std::string enumObjName(int32_t, int32_t index) override { return "#" + std::to_string(index); }
    // Always answers not found, which lets a test check that the script sees 0 in place of -1.
    int32_t enumObjFind(const char*, int32_t) override { return -1; }
    float distance2object(const char*, const char*) override { return 0.0f; }
    bool cameraEffect(const char*) override { return false; }
    std::string actionModel() override { return "none"; }
    bool testObjectAim(const char* name) override { return std::string(name) == "door"; }
    std::string actionName() override { return "open"; }
    bool cursorInCurrentArea() override { return true; }
    std::string actionLayer() override { return "door"; }
    bool isSkyVisible() override { return sky; }
    void setSkyVisible(bool visible) override { sky = visible; }
    int32_t skyLightMode() override { return lightMode; }
    bool setSkyLightMode(int32_t mode) override
    {
        lightMode = mode;
        return true;
    }
    int32_t skyWeather() override { return weather; }
    bool setSkyWeather(int32_t value) override
    {
        weather = value;
        return true;
    }
    bool setTriggerLightSet(const char* area, const char* lightSet, int32_t mode) override
    {
        // The mode is recorded as a number, so World.Evening shows up as 2 in the expected text.
        return called("setTriggerLightSet", {area, lightSet, std::to_string(mode)});
    }
    bool catchAim(const char* name) override { return called("catchAim", {name}); }
    bool catchGroundAim(const char* name) override { return called("catchGroundAim", {name}); }
    bool moveAim(const char* name, const char* target, const char* source) override
    {
        return called("moveAim", {name, target, source});
    }
    bool alignAim(const char* name, const char* target) override { return called("alignAim", {name, target}); }
    bool setCollisionVisible(const char* element, bool visible) override
    {
        return called("collision", {element, visible ? "show" : "hide"});
    }
    bool link_objects(const char* model, const char* master, const char* bone) override
    {
        return called("link_objects", {model, master, bone});
    }
    bool unlink_object(const char* model) override { return called("unlink_object", {model}); }
    bool setGroupVisibility(int32_t kind, const char* pattern, bool show) override
    {
        return called("setGroupVisibility", {std::to_string(kind), pattern, show ? "show" : "hide"});
    }
    bool setCameraPose(const char* waypoint, float scale) override
    {
        // std::to_string writes a float with six decimals, so a scale of 2.5 is recorded as
        // 2.500000.
        return called("setCameraPose", {waypoint, std::to_string(scale)});
    }
    void setFirstPersonOffset(float x, float y, float z) override
    {
        called("set_fps_pose", {std::to_string(x), std::to_string(y), std::to_string(z)});
    }
    void setFirstPersonDistance(float distance) override { called("set_fps_offset", {std::to_string(distance)}); }

    // Records a forwarded call as "name(a,b,..)"; true.
    bool called(const char* name, std::initializer_list<std::string> arguments)
    {
        // The C strings among the arguments become std::string before this runs, so a null one is
        // not allowed here.
        std::string call = std::string(name) + "(";
        // A text that still ends in the opening bracket takes its argument without a comma. For
        // moveAim with aim, ~cube and start it grows from "moveAim(" to "moveAim(aim", then
        // "moveAim(aim,~cube", and ends as "moveAim(aim,~cube,start)".
        for (const std::string& argument : arguments)
            call += (call.back() == '(' ? "" : ",") + argument;
        calls.push_back(call + ")");
        return true;
    }

    // Kept in call order and never cleared, so a test compares everything forwarded since its
    // fixture was made.
    std::vector<std::string> calls;
    bool sky = true;
    int32_t lightMode = 1;
    int32_t weather = 0;
    int32_t exitCode = 0;
    int32_t cameraMode = 0;
    std::string cameraMask = "auto";
    bool paused = false;
    bool clockPaused = false;
    // While true the world must not call handlers; a test switches it between two raises of the
    // same slot.
    bool blocked = false;
    std::string imported;
    platform::FakeClipboard board;
    EventSlots events;
    // Not owned: it points into the fixture's Lua state and is null until SetUp fills it in.
    lua_State* state = nullptr;
};

class ScriptWorldTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The host must hand out the same state the world is registered in, since the handlers
        // that tests define with lua.run live there.
        host.state = lua.L();
        world.registerScript(lua.L());
    }
    std::string eval(const std::string& expression) { return lua.eval("return " + expression); }
    bool logged(const std::string& text)
    {
        // The whole record must equal the text, so expected messages have to be written out in
        // full, punctuation included.
        for (int32_t i = 0; i < log->recordCount(); ++i)
            if (log->record(i).text == text)
                return true;
        return false;
    }

    // Members are built from top to bottom and destroyed in reverse. The host and paths must come
    // before the world, which is constructed from them, and the Lua state goes first at the end,
    // while the world registered in it still exists.
    ScopedLogger log;
    PathTable paths;
    FakeWorldHost host;
    ScriptWorld world {host, paths};
    test::LuaTestState lua;
};

TEST_F(ScriptWorldTest, ClassesConstantsAndFixedAnswers)
{
    // Values are compared as text, and two names may share a number: Fog and Night are both 3.
    const std::pair<const char*, const char*> cases[] = {
        {"world:classof()", "World"},
        {"world.time:classof()", "Time"},
        {"World.OBJ_OBJECT", "1"},
        {"World.OBJ_WAYPOINT", "14"},
        {"World.Stillframe", "6"},
        {"World.Sprite", "9"},
        {"World.GTA", "11"},
        {"World.Fog", "3"},
        {"World.Night", "3"},
        {"World.Editor", "7"},
        {"world.picker_enable", "false"},
    };
    for (const auto& [expression, expected] : cases)
        EXPECT_EQ(eval(expression), expected) << expression;
    // Writing the member raises no Lua error, yet the value read afterwards is still false.
    EXPECT_EQ(lua.run("world.picker_enable = true"), "");
    EXPECT_EQ(eval("world.picker_enable"), "false");
}

TEST_F(ScriptWorldTest, AnEventIsNamedOnceAndOnlyInsideTheTable)
{
    EXPECT_EQ(eval("world:setEvent(6, 'f')"), "true");
    // The first name wins: the second call is refused, and slot 6 still reads f afterwards.
    EXPECT_EQ(eval("world:setEvent(6, 'g')"), "false");
    EXPECT_TRUE(logged("Can't set event ScriptWorld::[world].onAction = [g]: Already assigned to [f]"));
    EXPECT_EQ(eval("world:getEvent(6)"), "f");
    // Slot 7 is free here, so it is the empty name alone that is refused.
    EXPECT_EQ(eval("world:setEvent(7, '')"), "false");
    EXPECT_TRUE(logged("Can't set event ScriptWorld::[world].onActionOver to []"));
    // Outside the 24 slots nothing is touched.
    for (const char* index : {"24", "-1", "1000"}) {
        // Valid slots run from 0 to 23, so 24 is the first one past the end. Such an index has no
        // event name, which leaves nothing after the dot in the logged message.
        EXPECT_EQ(eval(std::string("world:setEvent(") + index + ", 'h')"), "false") << index;
        EXPECT_TRUE(logged(std::string("Can't set event ScriptWorld::[world].") + index + " to [h]")) << index;
        EXPECT_EQ(eval(std::string("world:getEvent(") + index + ")"), "") << index;
    }
}

TEST_F(ScriptWorldTest, CameraAndEnumerationMembersForwardToTheGame)
{
    ASSERT_EQ(lua.run("world.camera = World.Stillframe\nworld.camera_mask = 'hall'"), "");
    EXPECT_EQ(host.cameraMode, 6);
    EXPECT_EQ(host.cameraMask, "hall");
    const std::pair<const char*, const char*> cases[] = {
        {"world.camera", "6"},
        {"world.camera_mask", "hall"},
        {"world:enum_obj_name(World.OBJ_OBJECT, 1)", "#0"},    // scripts count from 1
        {"world:enum_obj_find(World.OBJ_OBJECT, 'x')", "0"},   // -1 (not found) reads 0
        {"world:rain(true)", "true"},
        {"world:build_rain()", "true"},                        // true even when refused
    };
    for (const auto& [expression, expected] : cases)
        EXPECT_EQ(eval(expression), expected) << expression;
}

TEST_F(ScriptWorldTest, SceneMembersForwardTheirArgumentsInOrder)
{
    // alignAim reaches two different host methods: with two arguments it arrives as alignAim, with
    // a third, the source, as moveAim.
    ASSERT_EQ(lua.run("world:setTriggerLightSet('gate', 'dusk', World.Evening)\n"
                      "world:catchAim('aim')\n"
                      "world:catchGroundAim('ground')\n"
                      "world:alignAim('aim', '+cube')\n"
                      "world:alignAim('aim', '~cube', 'start')\n"
                      "world:collision('floor', false)\n"
                      "world:link_objects('lamp', 'cube', 'top')\n"
                      "world:unlink_object('lamp')\n"
                      "world:setGroupVisibility(World.OBJ_OBJECT, 'cu', false)\n"
                      "world:setCameraPose('default', 2.5)\n"
                      "world:set_fps_pose(0, 1.5, 0)\n"
                      "world:set_fps_offset(0.25)\n"
                      "world.sky = false\n"
                      "world.light = World.Night\n"
                      "world.weather = World.Rain"),
        "");
    const std::vector<std::string> forwarded = {
        "setTriggerLightSet(gate,dusk,2)", "catchAim(aim)", "catchGroundAim(ground)", "alignAim(aim,+cube)", "moveAim(aim,~cube,start)",
        "collision(floor,hide)", "link_objects(lamp,cube,top)", "unlink_object(lamp)",
        "setGroupVisibility(1,cu,hide)",
        "setCameraPose(default,2.500000)", "set_fps_pose(0.000000,1.500000,0.000000)", "set_fps_offset(0.250000)",
    };
    // Comparing the complete list also catches a call that is missing, repeated or out of order.
    EXPECT_EQ(host.calls, forwarded);
    // The sky, light and weather setters store fields and record no call, so they are read back
    // here. The expected values differ from the host's defaults of true, 1 and 0, which proves the
    // writes arrived.
    const std::pair<const char*, const char*> cases[] = {
        {"world.sky", "false"},
        {"world.light", "3"},
        {"world.weather", "2"},
        {"world:getActionName()", "open"},
        {"world:getCursorInCurrentArea()", "true"},
        {"world:getActionLayer()", "door"},
    };
    for (const auto& [expression, expected] : cases)
        EXPECT_EQ(eval(expression), expected) << expression;
}

TEST_F(ScriptWorldTest, ARaisedEventCallsItsHandlerWithTheWorld)
{
    // The handler leaves its result in the global seen, which stays nil until it has really run.
    ASSERT_EQ(lua.run("function over(w) seen = w:classof() end\n"
                      "function broken(w) error('no') end"),
        "");
    ASSERT_TRUE(world.setEvent(7, "over"));
    host.blocked = true;
    // A blocked event still counts as success; only the untouched global shows that the handler
    // was skipped.
    EXPECT_TRUE(world.raiseEvent(7));
    EXPECT_EQ(eval("seen"), "nil") << "nothing is called while events are blocked";
    host.blocked = false;
    EXPECT_TRUE(world.raiseEvent(7));
    EXPECT_EQ(eval("seen"), "World");
    EXPECT_TRUE(world.raiseEvent(8)) << "an empty slot";
    ASSERT_TRUE(world.setEvent(8, "broken"));
    // Only a handler that fails makes the raise return false. The Lua error stops there and ends
    // up as a log record.
    EXPECT_FALSE(world.raiseEvent(8));
    EXPECT_TRUE(logged("Exception broken(ScriptWorld* [world]): Unknown"));
}

TEST_F(ScriptWorldTest, TheTwoPauses)
{
    EXPECT_EQ(lua.run("world.time.pause = true"), "");
    EXPECT_TRUE(host.clockPaused);
    // Checked before world.pause is set, so that a clock pause which also paused the world would
    // be noticed.
    EXPECT_FALSE(host.paused);
    EXPECT_EQ(eval("world.time.pause"), "true");
    EXPECT_EQ(lua.run("world.pause = true"), "");
    EXPECT_TRUE(host.paused);
    EXPECT_EQ(eval("world.pause"), "true");
}

TEST_F(ScriptWorldTest, TheClipboardHoldsTheGamesEightBitText)
{
    // "Привет" in Windows-1251.
    const std::string hello8 = "\xCF\xF0\xE8\xE2\xE5\xF2";
    // The bytes are pushed with their length straight into Lua, so no Lua source has to carry
    // characters outside ASCII.
    lua_pushlstring(lua.L(), hello8.data(), hello8.size());
    lua_setglobal(lua.L(), "hello");
    EXPECT_EQ(lua.run("world.clipboard = hello"), "");
    // The clipboard itself holds UTF-8: six Cyrillic letters of one byte each in the game's text
    // become twelve bytes here.
    EXPECT_EQ(host.board.text(100).value_or(""), "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82");
    EXPECT_EQ(eval("world.clipboard == hello"), "true");
    EXPECT_EQ(eval("world.clipboard == world.clipboard"), "true");
    // A character the code page lacks becomes '?', and long texts are cut.
    host.board.setText("a\xE2\x82\xACz" + std::string(2000, 'x'));
    // The three bytes of the euro sign shrink to one, so 2003 characters are on offer and the
    // result is cut to the limit.
    const std::string read = eval("world.clipboard");
    EXPECT_EQ(read.size(), ScriptWorld::CLIPBOARD_LIMIT);
    EXPECT_EQ(read.substr(0, 3), "a\x88z") << "the euro sign is 0x88 in Windows-1251";
    host.board.clear();
    EXPECT_EQ(eval("world.clipboard"), "");
}

TEST_F(ScriptWorldTest, ExternalTexturesAndQuitReachTheGame)
{
    EXPECT_EQ(eval("world:importExternalTexture('logo.png')"), "true");
    EXPECT_EQ(host.imported, "logo.png");
    EXPECT_EQ(lua.run("world:quitGame()"), "");
    // The host starts with exit code 0, so any other value shows that the request arrived, without
    // fixing which code is used.
    EXPECT_NE(host.exitCode, 0);
}

} // namespace
} // namespace kv
