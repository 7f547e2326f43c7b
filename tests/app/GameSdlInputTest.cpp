// Input through SDL end to end, on SDL's offscreen driver: events pushed into
// SDL's queue pass the window's pump, the device set and a frame, and reach
// the virtual buttons and the scripts.
#include "app/GameCore.h"
#include "app/GameCoreFixture.h"
#include "core/script/ScriptEngine.h"
#include "input/InputCore.h"
#include "platform/input/InputSystem.h"
#include "platform/window/SdlWindowHandle.h"
#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <SDL.h>

namespace kv {
namespace {

TEST(GameSdlInput, AKeyAndAJoysticksFirstButtonReachTheButtonsAndTheScripts)
{
    // Declared before the game, so it is destroyed after it. The driver has to be chosen before
    // SDL starts its video part.
    test::ScopedEnvironment environment;
    environment.set("SDL_VIDEODRIVER", "offscreen");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0);
    // Attached before the devices are listed, so the game opens it.
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 4, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    // The instance id stays with the device, while an index is only a place in the current list.
    // The id finds the opened joystick later.
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);

    test::GameCoreFixture game;
    // Puts the real SDL window and input systems into the game's environment. It has to be set
    // before make() builds the game.
    game.adjustEnvironment = [](GameEnvironment& chosen) {
        chosen.openWindowSystem = [] { return platform::openWindowSystem(); };
        chosen.openInputSystem = platform::openInputSystem;
    };
    game.folder.script("main.lua", R"(
function system_script_precompilation() end
function system_reset() end
function game_start() end
function forward_down() log("forward down") end
function action() log("action") end
)");
    game.folder.gameIni("[debug]\nenable_script_log_msg = yes\n[video]\nwindowMode = YES\n");
    ASSERT_TRUE(game.folder.build());
    test::TestGame& core = game.make();
    ASSERT_TRUE(core.initSystem());
    ASSERT_TRUE(core.initEngine());
    InputVirtualButton& buttons = core.input().virtualDevices().keys();
    // Ties a button's event to a script function by name: the press of forward calls forward_down
    // from main.lua.
    buttons.setText(TEXT_FORWARD_DOWN, "forward_down");
    buttons.setText(TEXT_ACTION, "action");
    // Empties the window's event queue before each frame, so a frame works on everything pushed
    // before it.
    auto frames = [&core](int count) {
        for (int i = 0; i < count; ++i) {
            while (core.mainWindow().pumpEvents()) {
            }
            core.mainLoop().frame();
        }
    };

    // The focus event goes into the queue ahead of the key, so the window has gained focus by the
    // time W arrives.
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = SDL_GetWindowID(platform::nativeHandle(*core.mainWindow().window()));
    event.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
    // SDL_Event is a union: clearing it keeps the window event's fields from showing up as key
    // data.
    event = {};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.scancode = SDL_SCANCODE_W;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
    frames(2);
    // The button's state changes within the frames, but its script function waits for
    // dispatchEvents.
    EXPECT_TRUE(buttons.values[BUTTON_FORWARD].down);
    EXPECT_FALSE(game.logged("log():forward down")) << "queued for after the frame";
    core.scriptEngine().dispatchEvents();
    EXPECT_TRUE(game.logged("log():forward down"));

    // SDL finds only opened joysticks by instance id, so a pointer here proves that the game
    // opened the device.
    SDL_Joystick* joystick = SDL_JoystickFromInstanceID(id);
    ASSERT_NE(joystick, nullptr) << "the game opened it";
    // Press and release get frames of their own, so the button is seen down before it goes up.
    // SDL_JoystickUpdate is what turns the virtual button's new state into an event.
    for (const Uint8 state : {SDL_PRESSED, SDL_RELEASED}) {
        SDL_JoystickSetVirtualButton(joystick, 0, state);
        SDL_JoystickUpdate();
        frames(2);
    }
    core.scriptEngine().dispatchEvents();
    EXPECT_TRUE(game.logged("log():action")) << "JOY0 is the left button's twin";
    // The game lets go of its devices before the joystick is detached and the test's own hold on
    // the subsystem is given back.
    core.release();
    EXPECT_EQ(SDL_JoystickDetachVirtual(index), 0);
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

} // namespace
} // namespace kv
