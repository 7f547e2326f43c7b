// The world's scene commands, camera modes and entity poses, run by a
// game's scripts over the stand-in debug scene: what each answers and logs
// before and after a scene is loaded.
#include "app/GameCore.h"
#include "app/GameCoreFixture.h"
#include "core/debug/StandInTrace.h"
#include "support/GameLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace kv {
namespace {

// Plays a whole game from one Lua script and checks what it left in the log. game_start() tries
// the world's commands with no scene, then queues enter(), which loads harbour, binds over() to
// the world's event 7, logs the scene's answers and switches camera modes. tick() requeues itself
// until over() quits the game or 500 ticks have passed. The fixture runs all this before each test
// body, so the tests only read log lines, and a changed log() call in the script needs the same
// change in the expected text.
constexpr const char* WORLD_GAME = R"(
function system_script_precompilation() end
function system_reset() end
function game_start()
    log("no scene: " .. tostring(world:setMainCharacter("x")) .. " " .. tostring(world:setLightSet("day", 0))
        .. " " .. world:enum_obj(World.OBJ_OBJECT) .. " " .. world:enum_obj_name(World.OBJ_OBJECT, 1)
        .. " " .. world:enum_obj_find(World.OBJ_WAYPOINT, "start") .. " " .. tostring(world:build_rain())
        .. " " .. tostring(game:camera("[cam f60]")) .. " " .. tostring(world:camera_effect("crazy"))
        .. " " .. world:getActionModel() .. " " .. tostring(world:testObjectAim("cube")))
    world.light = World.Night
    world.weather = World.Rain
    log("no scene either: " .. tostring(world:catchAim("a")) .. " " .. tostring(world:alignAim("a", "b"))
        .. " " .. tostring(world:alignAim("a", "b", "c")) .. " " .. tostring(world:collision("floor", true))
        .. " " .. tostring(world:setTriggerLightSet("gate", "_default", 1)) .. " " .. tostring(world.sky)
        .. " " .. world.light .. " " .. world.weather .. " " .. tostring(world:setCameraPose("default", 1))
        .. " " .. tostring(world:link_objects("lamp", "cube", "top")) .. " [" .. world:getActionName() .. "] "
        .. tostring(world:getCursorInCurrentArea()) .. " " .. world:getActionLayer()
        .. " " .. tostring(timersAPI:get()))
    world.camera = 13
    log("mode " .. world.camera)
    sendEvent("enter")
end
function enter()
    game:load("harbour")
    world:setEvent(7, "over")
    log("objects " .. world:enum_obj(World.OBJ_OBJECT) .. " " .. world:enum_obj_name(World.OBJ_OBJECT, 1)
        .. " " .. world:enum_obj_name(World.OBJ_OBJECT, 0) .. " " .. world:enum_obj(World.OBJ_SPRITE)
        .. " " .. world:enum_obj(World.OBJ_LIGHT) .. " " .. world:enum_obj_name(World.OBJ_PARTICLE, 1))
    log("find " .. world:enum_obj_find(World.OBJ_WAYPOINT, "START") .. world:enum_obj_find(World.OBJ_WAYPOINT, "x")
        .. world:enum_obj_find(World.OBJ_OBJECT, "cube") .. world:enum_obj_find(World.OBJ_SPRITE, "x"))
    log("distance " .. world:distance2object("cube:top", "start") .. " " .. world:distance2object("cube", "%CAMERA%")
        .. " " .. world:distance2object("nowhere", "start") .. " " .. world:distance2object("cube:tail", "cube"))
    log("position " .. table.concat({world:position("start")}, " ") .. " | "
        .. table.concat({world:position("cube:top")}, " ") .. " | " .. table.concat({world:position("cube")}, " ")
        .. " | " .. tostring(world:position("elsewhere")))
    log("aim " .. tostring(world:testObjectAim("CUBE")) .. " " .. tostring(world:testObjectAim("door")))
    log("main " .. tostring(world:setMainCharacter("cube")) .. " " .. tostring(world:setMainCharacter("x")))
    log("light " .. tostring(world:setLightSet("harbour_default", 0)) .. " " .. tostring(world:setLightSet("night", 0)))
    log("lights " .. tostring(world:light("lamp")) .. " " .. type(world.light))
    log("object " .. world:object("cube"):classof() .. " " .. world:object("cube"):object_name() .. " "
        .. tostring(world:object("nowhere")) .. " " .. tostring(world:object("screen")))
    log("particle " .. tostring(world:particle("nowhere")))
    world.camera_mask = "hall"
    world:sprite("screen"):show(0)
    world.camera = World.Sprite
    world.camera = World.Stillframe
    world.camera = World.Game
    world.camera = World.Game
    log("mode " .. world.camera .. " " .. world.camera_mask)
    sendEvent("tick")
end
-- A frame dispatches at most 50 queued events, so this leaves the camera
-- ten frames to come to rest on the cube.
ticks = 0
function tick()
    ticks = ticks + 1
    if ticks >= 500 then world:quitGame() else sendEvent("tick") end
end
function over(w)
    log("over " .. w:classof() .. " " .. world:getActionModel())
    -- Played words take the camera from the next frame on: the game ends
    -- first.
    log("camera " .. tostring(game:camera("[tower f60] 2 [3 quay *cube]")) .. " " .. tostring(game:camera(" \n "))
        .. " " .. tostring(game:camera("[tower fsixty]")) .. " " .. tostring(world:camera_effect("crazy"))
        .. " " .. tostring(world:camera_effect("blur")))
    world:quitGame()
end
)";

// gtest builds this fixture anew for each test, so every test plays its own run and none depends
// on another's log. The trace scope is declared after the game, so it opens once the game fixture
// exists and closes before that is destroyed.
struct WorldGame : ::testing::Test {
    test::GameCoreFixture game;
    StandInTraceScope trace;

    // The run is over when this returns. A failed ASSERT here keeps the test body from running, so
    // a game that could not be built or ended badly is reported once and not as a long list of
    // missing log lines.
    void SetUp() override
    {
        // The script and the settings have to be in the folder before build() packs it. The tests
        // read both the script's log() lines and the camera's own messages, hence the two log
        // settings.
        game.folder.script("main.lua", WORLD_GAME);
        game.folder.gameIni("[debug]\nenable_script_log_msg = yes\ncamera_log = yes\n");
        ASSERT_TRUE(game.folder.build());
        // Both ways out of the script go through quitGame(): over() when the camera has come to
        // rest, and tick() at its 500th call. This exit code therefore does not tell which one
        // ended the game; the count of over() lines in the last test does.
        ASSERT_EQ(game.make().run(), PROCESS_EXIT_GAME_ENDED);
    }
};

// A refusal is not always false: counts answer 0, names INVALID or none, timersAPI:get() nil, and
// build_rain() answers true although it logs that a scene is needed. The refused assignments leave
// values that can still be read: light gives 1, weather 0, and camera stays 0 after 13, which is
// outside 0..12.
TEST_F(WorldGame, WithoutASceneEveryCommandRefuses)
{
    // The answers in a log() line stand in the order of the script's calls. Scripts count names
    // from 1 and the message counts from 0, so asking for name 1 is refused as index [0].
    for (const char* line : {
             "log():no scene: false false 0 INVALID 0 true false false none false",
             "Can't search nearest waypoints: Create scene first",
             "Can't set effect [crazy] to camera [(null)]: Effect NOT found",
             "Can't find game object with name [x]",
             "Can't set main character to object [x]: Object NOT found",
             "Can't set scene lightset: Create scene first",
             "Can't enum  obj name for index [0]",
             "Can't generate rain map: load scene first",
             "Can't set game camera mode to invalid value [13]. Valid range is 0..12",
             "log():mode 0",
             "Can't set sky light mode: load scene first",
             "Can't set sky weather: load scene first",
             "Can't update current scene aim point: load scene first",
             "Can't align current scene aim point: load scene first",
             "Can't move current scene aim point: load scene first",
             "Can't change scene physics elements visibility: Create scene first",
             "Can't search waypoints: Create scene first",
             "Can't setup fixed camera position to camera waypoint [default]: Waypoint not found",
             "Failed attach model [lamp] to [cube->top]",
             "log():no scene either: false false false false false false 1 0 false false [] false none nil",
             "Can't get timers interface: Create scene first",
             "Can't use scene timers: Create scene first",
         })
        EXPECT_TRUE(game.logged(line)) << line;
}

// Some answers need reading together with their messages. setMainCharacter("cube") finds and
// selects the cube, yet answers false because it has no controller. object("screen") is nil
// because the screen is a sprite, not an object. The camera line comes from over(), so it also
// depends on the camera's event having been raised.
TEST_F(WorldGame, TheSceneCommandsAnswerOverTheDebugScene)
{
    // "find 1010" is four answers run together: waypoint START found, waypoint x not, object cube
    // found, sprite x not. START finds the waypoint that other calls name start, so letter case
    // does not matter here.
    for (const char* line : {
             "log():objects 2 cube INVALID 1 0 INVALID",
             "Can't enum  obj name for index [-1]: INDEX IS INVALID",
             "Can't enum  obj name for index [0]: INDEX IS INVALID",
             "log():find 1010",
             "Select main character [cube]",
             "log():aim true false",
             "Main character without controller: Attach conroller first",
             "log():main false false",
             "Can't set default scene lightset to [night]: LightSet not found",
             "log():light true false",
             "Can't find game light with name [lamp]",
             "log():lights nil number",
             "Can't find game object with name [nowhere]",
             "log():object Object cube nil nil",
             "log():particle nil",
             "Can't find particle with name [nowhere]",
             "log():camera true false false true false",
             "Can't set effect: invalid name: possible names is [none, crazy, ]",
             "Expected commands for camera. Found empty string",
             "Unexpected symbol",
             "[tower fsixty]",
         })
        EXPECT_TRUE(game.logged(line)) << line;
}

// The first distance runs from (0, 0.5, 0) to (0, 0, -1): the root of 0.25 + 1, or 1.118034. Its
// last digits are those of a single-precision result printed as a Lua number, so computing it in
// double precision would change the expected text.
TEST_F(WorldGame, PosesOfBonesWaypointsAndTheCamera)
{
    // top is half a unit above the cube, start one unit before it, the
    // camera three; an unknown entity counts as the origin.
    EXPECT_TRUE(game.logged("log():distance 1.1180340051651 3 1 0")) << ::testing::PrintToString(game.logTexts());
    // world:position answers x, y and z of the same entities; nil for a name
    // that maps to none.
    EXPECT_TRUE(game.logged("log():position 0 0 -1 | 0 0.5 0 | 0 0 0 | nil"))
        << ::testing::PrintToString(game.logTexts());
    // The distances alone cannot show that a lookup failed: the cube itself stands at the origin,
    // so cube:tail to cube would be 0 with or without the bone. These messages do show it.
    for (const char* line : {
             "Can't find object or waypoint position with name [nowhere]",
             "Invalid arg1 [nowhere]: enter correct value",
             "get_pose: Can't find bone [tail] in model [cube]",
             "Invalid arg1 [cube:tail]: enter correct value",
             "Can't find object or waypoint position with name [elsewhere]",
         })
        EXPECT_TRUE(game.logged(line)) << line;
}

// The script assigns Sprite, Stillframe, Game and Game again, with the mask set and the screen
// shown beforehand. The log calls the Sprite mode 2d, and Game reads back as 1.
TEST_F(WorldGame, CameraModesMoveTheSprites)
{
    for (const char* line : {
             "Set camera mask to [hall]",
             "Set camera mode to [2d]. Now camera in [2d]",
             "Assign camera position to screen [screen]",
             "Set camera mode to [Stillframe]. Now camera in [Stillframe]",
             "Set camera mode to [Game]. Now camera in [Game]",
             "log():mode 1 hall",
         })
        EXPECT_TRUE(game.logged(line)) << line;
    const std::vector<std::string> texts = game.logTexts();
    const auto modesSet = std::find(texts.begin(), texts.end(), "log():mode 1 hall");
    // Counting stops at the script's own mode line, so only its two assignments of World.Game are
    // covered: the second, which changes nothing, must log nothing. Were that line absent, the
    // range would be the whole log, but the loop above would already have failed.
    EXPECT_EQ(std::count(texts.begin(), modesSet, "Set camera mode to [Game]. Now camera in [Game]"), 1)
        << "the same mode again";
    // The words played at the end put the camera under the player camera
    // until the scene goes with the game.
    EXPECT_TRUE(game.logged("Set camera mode to [Game]. Now camera in [Player]"));
    // The screen, shown, is popped going from 2d to Stillframe and pushed
    // back leaving Stillframe, without a refusal either way.
    EXPECT_TRUE(game.logged("Show sprite screen"));
    // A check for absence also passes when the text is misspelt, so these must match the messages
    // character for character, including the double space and the leading one.
    for (const char* refusal : {"Fail pop sprite [screen] from  scene [harbour]",
             " Cannot push sprite [screen] to scene [harbour]", "Can't push object [screen] twice"})
        EXPECT_FALSE(game.logged(refusal)) << refusal;
}

// enter() binds the event, and over() logs the world it is handed and the action model, which was
// none before the scene and is cube now. A count of 0 means that tick() ended the game first,
// after 500 ticks at 50 a frame; more than 1 means that the event was raised again.
TEST_F(WorldGame, TheCameraRaisesTheWorldsOnActionOver)
{
    EXPECT_EQ(game.countLogged("log():over World cube"), 1);
}

} // namespace
} // namespace kv
