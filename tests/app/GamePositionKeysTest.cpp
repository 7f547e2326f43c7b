// The arrow keys in the running game, from the keyboard device to the main
// character's position controller: in the game camera's mode the held keys
// push the model within the limits a script gave its controller, and no
// further; in the Observer camera's mode they fly the camera and leave the
// model where it is.
#include "app/GameCommands.h"
#include "app/GameCore.h"
#include "app/GameCoreFixture.h"
#include "character/PositionController.h"
#include "core/script/ScriptEngine.h"
#include "model/Model.h"
#include "scene/Scene.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>
#include <utility>
#include <vector>

namespace kv {
namespace {

constexpr uint32_t KEY_UP_ARROW = 0xC8;
constexpr uint32_t KEY_LEFT_ARROW = 0xCB;
constexpr uint32_t KEY_RIGHT_ARROW = 0xCD;
constexpr uint32_t KEY_DOWN_ARROW = 0xD0;
constexpr uint32_t KEY_PRESSED = 0x80;
constexpr uint32_t KEY_RELEASED = 0x00;
// Frames of 1/50 s: a held key moves the offset 0.015 a frame.
constexpr double POSITION_FRAME_SECONDS = 0.02;

struct GamePositionKeys : ::testing::Test {
    test::GameCoreFixture game;
    platform::FakeInputDevice* keyboard = nullptr;
    Scene* scene = nullptr;
    Model* cube = nullptr;

    void SetUp() override
    {
        keyboard = &game.inputs.addDevice(platform::INPUT_DEVICE_KEYBOARD, "Keyboard");
        // A small desktop (640 x 480), whose size the back buffer takes: the test
        // reads positions, not pixels, and the null device clears and copies
        // every pixel of its targets in memory on each of the 800 frames.
        game.prepareGfx = [](platform::NullSystem& system, bool) {
            for (platform::NullAdapter& adapter : system.adapters())
                adapter.desktop = {640, 480, 60, platform::GFX_FORMAT_X8R8G8B8};
        };
        game.folder.script("main.lua", test::HARBOUR_ON_ENTER);
        ASSERT_TRUE(game.folder.build());
        scene = game.makeAndEnter();
        ASSERT_NE(scene, nullptr) << game.logTexts().back();
        cube = scene->findModel("cube");
        ASSERT_NE(cube, nullptr);
    }
    // Runs a Lua chunk; the value of `result` afterwards, as text.
    std::string eval(const std::string& chunk)
    {
        lua_State* L = game.core->scriptEngine().state();
        if (luaL_dostring(L, (chunk + "\nreturn tostring(result)").c_str()) != 0) {
            std::string error = lua_tostring(L, -1);
            lua_pop(L, 1);
            return "error: " + error;
        }
        std::string value = lua_tostring(L, -1);
        lua_pop(L, 1);
        return value;
    }
    void frames(double seconds)
    {
        const auto count = static_cast<int32_t>(seconds / POSITION_FRAME_SECONDS + 0.5);
        for (int32_t i = 0; i < count; ++i) {
            game.clock.advanceSeconds(POSITION_FRAME_SECONDS);
            game.core->mainLoop().frame();
            game.core->scriptEngine().dispatchEvents();
        }
    }
    // A key goes down or up: its datum is queued and the keyboard's state
    // follows (the buttons let go of a direction whose key is not down).
    void key(uint32_t code, uint32_t state)
    {
        keyboard->push(code, state);
        if (state == KEY_PRESSED)
            game.inputs.keysDown.insert(code);
        else
            game.inputs.keysDown.erase(code);
    }
    PositionController* position() const { return dynamic_cast<PositionController*>(cube->controller); }
};

TEST_F(GamePositionKeys, HeldArrowsPushTheMainCharacterWithinItsLimitsInTheGameCameraOnly)
{
    EXPECT_EQ(eval("local cube = world:object('cube')\n"
                   "local given = cube:add_control('position')\n"
                   "cube:control():setLimits(1, 0.5, 0)\n"
                   "result = tostring(given) .. ' ' .. tostring(world:setMainCharacter('cube'))\n"
                   "world.camera = World.Game"),
        "true true");
    ASSERT_NE(position(), nullptr);
    const PoseMatrix base = position()->basePose();

    // Each step presses and lets go of keys, then runs the frames; the raw
    // offset it leaves (what the keys moved) along the base pose's first
    // and second axes.
    const struct {
        const char* what;
        std::vector<std::pair<uint32_t, uint32_t>> keys;
        double seconds;
        float x, y;
    } steps[] = {
        {"right a second", {{KEY_RIGHT_ARROW, KEY_PRESSED}}, 1.0, 0.75f, 0.0f},
        {"right held on to the limit", {}, 2.0, 1.0f, 0.0f},
        {"up with right still held", {{KEY_UP_ARROW, KEY_PRESSED}}, 2.0, 1.0f, 0.5f},
        {"let go: it stays", {{KEY_UP_ARROW, KEY_RELEASED}, {KEY_RIGHT_ARROW, KEY_RELEASED}}, 1.0, 1.0f, 0.5f},
        {"left and down a second", {{KEY_LEFT_ARROW, KEY_PRESSED}, {KEY_DOWN_ARROW, KEY_PRESSED}}, 1.0, 0.25f,
            -0.25f},
        {"left and down to the other limits", {}, 3.0, -1.0f, -0.5f},
        {"let go again", {{KEY_LEFT_ARROW, KEY_RELEASED}, {KEY_DOWN_ARROW, KEY_RELEASED}}, 4.0, -1.0f, -0.5f},
    };
    for (const auto& step : steps) {
        for (const auto& [code, state] : step.keys)
            this->key(code, state);
        frames(step.seconds);
        ASSERT_NE(position(), nullptr) << step.what;
        // A pressed key reaches the controller a frame or two after it went
        // down (0.015 a frame).
        EXPECT_NEAR(position()->rawOffset().x, step.x, 0.05f) << step.what;
        EXPECT_NEAR(position()->rawOffset().y, step.y, 0.05f) << step.what;
        EXPECT_EQ(position()->rawOffset().z, 0.0f) << step.what;
        EXPECT_GE(position()->rawOffset().x, -1.0f) << step.what;
        EXPECT_LE(position()->rawOffset().x, 1.0f) << step.what;
        EXPECT_GE(position()->rawOffset().y, -0.5f) << step.what;
        EXPECT_LE(position()->rawOffset().y, 0.5f) << step.what;
    }
    // Settled at the far corner of its limits, on the base pose's axes.
    const Vector3 moved = cube->ownPose().origin - base.origin;
    EXPECT_NEAR(dot(moved, base.rotation.row[0]), -1.0f, 0.02f);
    EXPECT_NEAR(dot(moved, base.rotation.row[1]), -0.5f, 0.02f);
    EXPECT_NEAR(dot(moved, base.rotation.row[2]), 0.0f, 1e-4f);

    // The Observer camera takes the arrows for itself.
    EXPECT_EQ(eval("world.camera = World.Observer result = world.camera == World.Observer"), "true");
    key(KEY_RIGHT_ARROW, KEY_PRESSED);
    key(KEY_UP_ARROW, KEY_PRESSED);
    frames(2.0);
    EXPECT_NEAR(position()->rawOffset().x, -1.0f, 1e-4f);
    EXPECT_NEAR(position()->rawOffset().y, -0.5f, 1e-4f);
}

} // namespace
} // namespace kv
