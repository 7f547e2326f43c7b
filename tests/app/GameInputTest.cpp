// Input in the running game: the devices it opens and reads each frame, the
// keys that reach the text box, Alt+Enter and the 2D layer, the cursor and the
// pointer as the camera mode routes them, and the script classes.
#include "app/GameCommands.h"
#include "app/GameCore.h"
#include "app/GameCoreFixture.h"
#include "core/script/ScriptEngine.h"
#include "core/time/CurrentTime.h"
#include "input/InputCore.h"
#include "support/GameLog.h"

#include <gtest/gtest.h>
#include <lua.hpp>

namespace kv {
namespace {

// The first argument of a device's push names the key or mouse axis, the second is its datum. For
// a key the datum is DOWN for a press and 0 for a release; for an axis it is the signed movement.
constexpr uint32_t SCAN_RETURN = 0x1C;
constexpr uint32_t SCAN_LCONTROL = 0x1D;
constexpr uint32_t SCAN_LALT = 0x38;
constexpr uint32_t DOWN = 0x80;
constexpr uint32_t MOUSE_X = 0x00;
constexpr uint32_t MOUSE_Y = 0x04;
constexpr uint32_t MOUSE_WHEEL = 0x08;

// These handlers leave their trace in the log, where the tests count it. forward_down runs only
// once a test has named it as a button's handler, and it needs tostring because Lua can't
// concatenate a boolean.
constexpr const char* SCRIPT = R"(
function system_script_precompilation() end
function system_reset() end
function game_start() end
function game_window_alt_enter() log("alt enter") end
function forward_down() log("forward down " .. tostring(input.button:get(InputButton.btnMoveFw).down)) end
)";

// Each test gets a fresh game folder, clock and set of devices. The two device pointers stay null
// until start() has run, and refer to devices that game.inputs handed out.
struct GameInput : ::testing::Test {
    test::GameCoreFixture game;
    platform::FakeInputDevice* mouse = nullptr;
    platform::FakeInputDevice* keyboard = nullptr;

    // The devices must be added before the engine starts, and their order fixes the numbers they
    // are logged under: mouse 0, keyboard 1. A failed step is reported but doesn't stop the
    // function, because an ASSERT can't be used where a value is returned.
    test::TestGame& start()
    {
        mouse = &game.inputs.addDevice(platform::INPUT_DEVICE_MOUSE, "Mouse");
        keyboard = &game.inputs.addDevice(platform::INPUT_DEVICE_KEYBOARD, "Keyboard");
        game.folder.script("main.lua", SCRIPT);
        // The cursor limits expected further down, 1023 and 767, are this resolution less one.
        game.folder.gameIni("[debug]\nenable_script_log_msg = yes\n[video]\nwindowMode = YES\n"
                            "res_width = 1024\nres_height = 768\n");
        EXPECT_TRUE(game.folder.build());
        test::TestGame& core = game.make();
        EXPECT_TRUE(core.initSystem());
        EXPECT_TRUE(core.initEngine());
        return core;
    }
    // Events are dispatched after each frame, so a script handler triggered by a frame has already
    // logged by the time this returns.
    void frames(int32_t count)
    {
        for (int32_t i = 0; i < count; ++i) {
            game.clock.advanceSeconds(0.02);
            game.core->mainLoop().frame();
            game.core->scriptEngine().dispatchEvents();
        }
    }
    // Runs a Lua chunk; the value of `result` afterwards, as text.
    std::string eval(const std::string& chunk)
    {
        lua_State* L = game.core->scriptEngine().state();
        // The line break keeps a comment at the end of the chunk from swallowing the return.
        // `result` is a global, so a chunk that doesn't assign it would report the value left by
        // an earlier one.
        if (luaL_dostring(L, (chunk + "\nreturn tostring(result)").c_str()) != 0) {
            // The text is copied before the pop, as Lua may free the string once it has left the
            // stack.
            std::string error = lua_tostring(L, -1);
            lua_pop(L, 1);
            return "error: " + error;
        }
        std::string value = lua_tostring(L, -1);
        lua_pop(L, 1);
        return value;
    }
};

TEST_F(GameInput, TheGameLogsItsDevicesAndGivesThemTheirFormats)
{
    start();
    EXPECT_TRUE(test::inOrder(game.logTexts(), {"Found input devices:", "0: [Mouse]", "1: [Keyboard]"}));
    EXPECT_EQ(mouse->format, platform::InputDataFormat::MOUSE);
    EXPECT_EQ(keyboard->format, platform::InputDataFormat::KEYBOARD);
    EXPECT_EQ(keyboard->bufferSize, InputDevice::BUFFER_SIZE);
}

// One key event reaches the game per device and frame, from the frame after
// the one that read it: Alt, then Enter with Alt alone held; Enter again with
// Ctrl also held is no Alt+Enter.
TEST_F(GameInput, AltEnterReachesTheScriptsThroughTheKeyboardOncePerPressAndOnlyWithAltAlone)
{
    start();
    // Only the first element spells out std::pair; the list's type is deduced from it, which lets
    // the others be bare braces.
    for (const auto& [key, down] : {std::pair{SCAN_LALT, true}, {SCAN_RETURN, true}, {SCAN_RETURN, false},
                                    {SCAN_LCONTROL, true}, {SCAN_RETURN, true}})
        keyboard->push(key, down ? DOWN : 0);
    // Frame 1 reads Alt; frame 2 delivers it and reads Enter. Enter is delivered in frame 3, so
    // nothing is logged yet.
    frames(2);
    EXPECT_EQ(game.countLogged("log():alt enter"), 0);
    frames(1);
    EXPECT_EQ(game.countLogged("log():alt enter"), 1);
    // Frames 4 to 6 deliver the release of Enter, then Ctrl, then the second Enter.
    frames(3);
    EXPECT_EQ(game.countLogged("log():alt enter"), 1);
    // Neither modifier was released. Seeing Ctrl here shows that the count stayed at 1 with the
    // later events delivered, not still waiting.
    EXPECT_EQ(game.core->input().modifierState(), INPUT_MODIFIER_LALT | INPUT_MODIFIER_LCONTROL);
}

// Stillframe enables the cursor: it follows the system cursor on every
// pointer datum; Observer gathers movement for the pointer camera instead and
// asks for relative mouse mode.
TEST_F(GameInput, TheCameraModeDecidesWhetherTheCursorFollowsOrTheCameraTurns)
{
    test::TestGame& core = start();
    CurrentTime time(core.clocks(), -1.0);
    ASSERT_TRUE(core.commands().setCameraMode(CAMERA_STILLFRAME, time));
    EXPECT_TRUE(core.input().virtualDevices().cursor().enabled);
    EXPECT_FALSE(game.inputs.relativeMouse);
    // The cursor takes this position as it is; the datum of 4 pushed next only prompts the update
    // and isn't added to it.
    game.windows->cursor = {256, 192};
    mouse->push(MOUSE_X, 4);
    frames(1);
    EXPECT_EQ(eval("result = input.cursor.x .. ',' .. input.cursor.y"), "256,192");

    ASSERT_TRUE(core.commands().setCameraMode(CAMERA_OBSERVER, time));
    EXPECT_FALSE(core.input().virtualDevices().cursor().enabled);
    EXPECT_TRUE(game.inputs.relativeMouse);
    // The system cursor moves away, so a cursor that still followed it would read 0,0 below.
    game.windows->cursor = {0, 0};
    mouse->push(MOUSE_X, 8);
    // Data are unsigned, so a negative movement travels as its two's complement, 0xFFFFFFFC for
    // -4.
    mouse->push(MOUSE_Y, static_cast<uint32_t>(-4));
    mouse->push(MOUSE_WHEEL, 120);
    frames(1);
    EXPECT_EQ(eval("result = input.cursor.x .. ',' .. input.cursor.y"), "256,192") << "a disabled cursor stays";
    EXPECT_EQ(core.input().virtualDevices().motion().dx, 0.0f) << "the frame routed and cleared the movement";
}

TEST_F(GameInput, ScriptsSeeTheCursorTheTuningAndTheLock)
{
    start();
    struct Case {
        const char* chunk;
        const char* expected;
    };
    // The cases share one game and depend on their order. set(2000, 100) clamps x to 1023, and
    // changing minX or maxX afterwards doesn't move the cursor, even with maxX at 10. resetLimit
    // brings maxX back to 1023. Assigning x directly raises an error, which pcall turns into
    // false.
    const Case cases[] = {
        {"result = input:classof() .. input.cursor:classof() .. input.setup:classof()", "InputCoreInputCursorInputSetup"},
        {"result = input.setup.button_hold_limit .. ',' .. input.setup.button_repeat_period", "0.5,0.5"},
        {"result = input.cursor.x .. ',' .. input.cursor.maxX .. ',' .. input.cursor.maxY", "100,1023,767"},
        {"input.cursor:set(512, 384) result = input.cursor.x .. ',' .. input.cursor.y", "512,384"},
        {"input.cursor:set(2000, 100) result = input.cursor.x", "1023"},
        {"input.cursor.minX = 1000 result = input.cursor.x", "1023"},
        {"input.cursor.maxX = 10 result = input.cursor.x", "1023"},
        {"input.cursor:resetLimit() result = input.cursor.maxX", "1023"},
        {"result = pcall(function() input.cursor.x = 5 end)", "false"},
        {"input:lock() input:lock() result = input:isLocked()", "true"},
        {"input:unlock() input:unlock() result = input:isLocked()", "false"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(eval(c.chunk), c.expected) << c.chunk;
    // Two calls to lock and two to unlock leave a single message each.
    EXPECT_EQ(game.countLogged(">>>>>>>>>>>>>>>>>>>>>>>>>>> Inputs Locked"), 1);
    EXPECT_EQ(game.countLogged(">>>>>>>>>>>>>>>>>>>>>>>>>>> Inputs Unlocked"), 1);
    // The client area is 1024 wide: set moved the system cursor unclamped.
    EXPECT_EQ(game.windows->cursor.x, 2000);
}

TEST_F(GameInput, AKeyPressDrivesItsButtonAndPostsItsTextAfterTheFrame)
{
    start();
    // The handler is stored by function name and reads back as that name.
    EXPECT_EQ(eval("input.button.onBtnFwDown = 'forward_down' result = input.button.onBtnFwDown"), "forward_down");
    keyboard->push(0x11, DOWN); // W
    // The first frame reads the press, the second delivers it. The button is already down when its
    // handler runs, hence "true" in the log.
    frames(2);
    EXPECT_EQ(game.countLogged("log():forward down true"), 1);
}

TEST_F(GameInput, ScriptsSeeTheButtonsTheirValuesAndKeyNames)
{
    start();
    struct Case {
        const char* chunk;
        const char* expected;
    };
    // "InputButton04972" is the class name followed by the values 0, 49 and 72. Index 73, one past
    // btnQuitGame, and -1 both give nil. Button 8 accepts 79 although the forward button has it as
    // action0, while `down` can't be written by scripts.
    const Case cases[] = {
        {"result = input.button:classof() .. InputButton.btnSpecial0 .. InputButton.btnHotKey9 .. "
         "InputButton.btnQuitGame",
         "InputButton04972"},
        {"result = tostring(InputButton.btnJump)", "nil"},
        {"local fw = input.button:get(InputButton.btnMoveFw) "
         "result = fw:classof() .. fw.action0 .. ',' .. fw.action1 .. ',' .. tostring(fw.down)",
         "InputButtonSetup79,118,false"},
        {"result = tostring(input.button:get(73)) .. tostring(input.button:get(-1))", "nilnil"},
        {"result = input.button:get(7).action0", "187"},
        {"result = input.button:getName(187) .. input.button:getName(5) .. input.button:getName(57)",
         "undefined-- Undefined --KEY_A"},
        {"local b = input.button b:doCatch() b:doCatch() b:stopCatch() b.catchedButton = 5 "
         "result = b.catchedButton", "5"},
        {"input.button:get(8).action1 = 79 result = input.button:get(8).action1", "79"},
        {"result = pcall(function() input.button:get(8).down = true end)", "false"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(eval(c.chunk), c.expected) << c.chunk;
    // One message for each refused index, 73 and -1.
    EXPECT_EQ(game.countLogged("getButtonValue: Button Id out of index"), 2);
    // No scene was entered, so there is no character to crouch; the call's only checked effect is
    // the message.
    eval("input.button:switchCrouch()");
    EXPECT_TRUE(game.logged("Can't get main character: load scene first"));
}

} // namespace
} // namespace kv
