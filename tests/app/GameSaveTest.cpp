#include "app/GameProcessControl.h"
#include "app/GameSaveState.h"
#include "app/GameCommands.h"
#include "app/GameCore.h"
#include "app/ThisMainLoop.h"
#include "app/ThisMainWindow.h"
#include "core/path/PathSlot.h"
#include "core/path/PathTable.h"
#include "core/session/SaveFile.h"
#include "core/script/ScriptEngine.h"
#include "core/stream/MemoryStream.h"
#include "core/timer/TimerCore.h"
#include "app/GameCoreFixture.h"
#include "scene/Scene.h"
#include "support/StreamBytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>

namespace kv {
namespace {

// Loads a scene, changes a global, saves, changes it again, restores the
// save and saves once more, each step from a queued event as games do.
constexpr const char* SAVING_GAME = R"(
function system_script_precompilation() end
function system_reset() end
function game_start() sendEvent("enter") end
function enter()
    log("load " .. tostring(game:load("harbour")))
    globals:get("demo.visits").value = 7
    log("save " .. tostring(game:save("s1")))
    globals:get("demo.visits").value = 9
    sendEvent("back")
end
function back()
    log("restore " .. tostring(game:restore("s1")))
    log("visits " .. globals:get("demo.visits").value .. " scene " .. game.scene)
    log("save again " .. tostring(game:save("s2")))
    sendEvent("again")
end
-- A load restarts the clocks (their last deltas read as 0), so two saves
-- each made right after a load hold the same bytes.
function again()
    log("restore again " .. tostring(game:restore("s2")))
    log("save once more " .. tostring(game:save("s3")))
    game:dir_build()
    log("listed " .. game:dir_count() .. " " .. game:dir_name(0) .. " " .. game:dir_name(2))
    world:quitGame()
end
)";

// Links the lamp to the cube's top, saves, sets it free, and restores: the
// restored lamp follows the cube again, by the link saved with it.
constexpr const char* LINKING_GAME = R"(
function system_script_precompilation() end
function system_reset() end
function game_start() sendEvent("enter") end
function enter()
    log("load " .. tostring(game:load("harbour")))
    log("apart " .. world:distance2object("lamp", "cube"))
    log("linked " .. tostring(world:link_objects("lamp", "cube", "top")) .. " "
        .. world:distance2object("lamp", "cube"))
    log("save " .. tostring(game:save("s1")))
    log("unlinked " .. tostring(world:unlink_object("lamp")) .. " " .. world:distance2object("lamp", "cube"))
    sendEvent("back")
end
function back()
    log("restore " .. tostring(game:restore("s1")))
    log("restored " .. world:distance2object("lamp", "cube"))
    world:quitGame()
end
)";

// Runs `script` as the game's main script, over the global variables of
// `globals` and with its log() lines logged, until it quits; then each of
// `lines` must stand in the log.
void runScriptedGame(test::GameCoreFixture& game, const char* script, const char* globals,
                     std::initializer_list<const char*> lines)
{
    game.folder.script("main.lua", script);
    ASSERT_TRUE(game.folder.globals(globals));
    game.folder.gameIni("[debug]\nenable_script_log_msg = yes\n");
    ASSERT_TRUE(game.folder.build());
    EXPECT_EQ(game.make().run(), PROCESS_EXIT_GAME_ENDED);
    for (const char* line : lines)
        EXPECT_TRUE(game.logged(line)) << line;
}

std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Plays a word that cuts to a metre beside the camera waypoint "default"
// (its pan) and holds there a minute, saves while it holds, plays another
// word (two metres beside) and restores. A restored game starts in
// Stillframe; the script then asks for the Observer, whose pointer control
// would place the camera on the waypoint itself: the restored player camera
// keeps it where the saved words put it. (The test game's clock moves only
// when the loop sleeps, so no step waits for time; the camera's own tests
// show a restored blend going on.)
constexpr const char* BLENDING_GAME = R"(
function system_script_precompilation() end
function system_reset() end
function game_start() sendEvent("enter") end
local function beside() return string.format("%.2f", world:distance2object("default", "%CAMERA%")) end
-- A frame passes at most 50 queued events.
local waited = 0
local function waitFor(event, done)
    waited = waited + 1
    if waited > 5000 then log("gave up waiting for " .. event) world:quitGame() return false end
    if done() then waited = 0 return true end
    sendEvent(event)
    return false
end
function enter()
    log("load " .. tostring(game:load("harbour")))
    world.camera = World.Observer
    log("play " .. tostring(game:camera("[60 default p100]")))
    sendEvent("held")
end
function held()
    if not waitFor("held", function() return beside() == "1.00" end) then return end
    log("save " .. tostring(game:save("blend")))
    log("play again " .. tostring(game:camera("[60 default p200]")))
    sendEvent("moved")
end
function moved()
    if not waitFor("moved", function() return beside() == "2.00" end) then return end
    log("restore " .. tostring(game:restore("blend")))
    sendEvent("restored")
end
function restored()
    log("restored " .. beside() .. " mode " .. world.camera)
    world.camera = World.Observer
    sendEvent("observed")
end
function observed()
    if not waitFor("observed", function() return waited >= 500 end) then return end
    log("observed " .. beside() .. " mode " .. world.camera)
    world:quitGame()
end
)";

std::string savedState(const std::string& path)
{
    MemoryStream file;
    const std::string bytes = fileBytes(path);
    EXPECT_GE(file.write(bytes.data(), static_cast<int32_t>(bytes.size())), 0);
    file.setPosition(0);
    SaveHeader header;
    MemoryStream state;
    if (!SaveFile::readSave(file, header, state))
        return "<unreadable>";
    return test::contentsOf(state);
}

TEST(GameSave, ALinkSavedWithAModelIsFollowedAfterTheRestore)
{
    test::GameCoreFixture game;
    runScriptedGame(game, LINKING_GAME, "demo array\n  visits number 0\n",
                    {"log():load true", "log():apart 0.25", "log():linked true 0.75", "log():save true",
                     "log():unlinked true 0.25", "log():restore true", "log():restored 0.75"});
}

TEST(GameSave, SaveRestoreAndSaveAgainGiveTheSameState)
{
    test::GameCoreFixture game;
    runScriptedGame(game, SAVING_GAME, "demo array\n  visits number 0\n",
                    {"log():load true", "log():save true", "log():restore true", "log():visits 7 scene harbour",
                     "log():save again true", "log():restore again true", "log():save once more true",
                     "log():listed 3 s1 s3"});
    EXPECT_TRUE(game.logged("Success load scene [harbour]"));

    const std::string saves = game.core->paths().get(PATH_SAVE_FOLDER) + "/";
    const std::string first = savedState(saves + "s1.jpg");
    const std::string second = savedState(saves + "s2.jpg");
    ASSERT_NE(first, "<unreadable>");
    EXPECT_EQ(first.size(), second.size());
    EXPECT_EQ(second, savedState(saves + "s3.jpg"));
}

// Every writable field of the script classes that a saved game carries, set
// to the extremes it takes, saved, changed and restored: a save that answers
// true restores what it saved. Values that a restore would refuse (not a
// finite number) are refused where the script sets them, and a text longer
// than a saved game keeps fails the save, which keeps the previous one.
constexpr const char* EXTREMES_GAME = R"(
function system_script_precompilation() end
function system_reset() end
function game_start() sendEvent("enter") end
local function state()
    local c = input.cursor
    local b = input.button
    return table.concat({c.minX, c.minY, c.maxX, c.maxY, c.x, c.y, globals:get("demo.visits").value,
        #globals:get("demo.note").value, b.catchedButton, #b.onAction, #b.onCatch, b:get(0).action0,
        b:get(0).action1, #world.camera_mask}, " ")
end
local function refused(f) return tostring(not pcall(f)) end
-- A step that fails ends the game, so the test never waits for a quit.
local function guarded(step)
    return function()
        local ok, failure = pcall(step)
        if not ok then
            log("failed " .. tostring(failure))
            world:quitGame()
        end
    end
end
enter = guarded(function()
    log("load " .. tostring(game:load("harbour")))
    local c = input.cursor
    c.minX = -3.4e38 c.minY = 1e-38 c.maxX = 3.4e38 c.maxY = 3.4e38
    c:set(-3.4e38, 3.4e38)
    log("refused " .. refused(function() c.maxX = math.huge end) .. refused(function() c.minY = 0/0 end) ..
        refused(function() c.minX = -math.huge end) .. refused(function() c:set(0/0, 1) end))
    -- The game's own timers are not saved, but scenes' timers are: their
    -- times refuse the same numbers.
    local t = timersAPI:getGlobal():create("far", 1e300)
    t.elapsed = -1.7976931348623157e308
    log("timer refused " .. refused(function() t.period = math.huge end) .. refused(function() t.elapsed = 0/0 end))
    globals:get("demo.visits").value = 1.7976931348623157e308
    globals:get("demo.note").value = string.rep("x", 65535)
    local b = input.button
    b.catchedButton = 2147483647
    b.onAction = string.rep("a", 2047)
    b.onCatch = string.rep("c", 2047)
    b:get(0).action0 = -2147483648 b:get(0).action1 = 2147483647
    world.camera_mask = string.rep("m", 127)
    saved = state()
    log("save " .. tostring(game:save("s1")))
    c.minX = 0 c.maxX = 1 globals:get("demo.visits").value = 0 b.catchedButton = 0
    world.camera_mask = ""
    sendEvent("back")
end)
back = guarded(function()
    log("restore " .. tostring(game:restore("s1")))
    log("same " .. tostring(state() == saved))
    if state() ~= saved then log("saved " .. saved .. " restored " .. state()) end
    globals:get("demo.note").value = string.rep("x", 65536)
    log("long save " .. tostring(game:save("s1")))
    log("restore again " .. tostring(game:restore("s1")))
    log("same again " .. tostring(state() == saved))
    world:quitGame()
end)
)";

TEST(GameSave, EveryScriptFieldAtItsExtremesRestoresAsSaved)
{
    test::GameCoreFixture game;
    runScriptedGame(game, EXTREMES_GAME, "demo array\n  visits number 0\n  note string \"\"\n",
                    {"log():load true", "log():refused truetruetruetrue", "log():timer refused truetrue",
                     "log():save true", "log():restore true", "log():same true", "log():long save false",
                     "Variable [note] holds a text of 65536 characters, more than a saved game keeps (65535): "
                     "not saved",
                     "log():restore again true", "log():same again true"});
    EXPECT_FALSE(game.logged("log():saved ")) << "the restored state differs";
    EXPECT_FALSE(game.logged("log():failed ")) << "a step of the script failed";
}

// Makes a scene timer that rings every half second, saves, and restores the
// save in the next queued event; the rings after the restore are the
// restored timer's.
constexpr const char* SCENE_TIMER_GAME = R"(
function system_script_precompilation() end
function system_reset() end
function game_start() sendEvent("enter") end
restored = false
function bell_rang(timer)
    log("ring" .. (restored and " after restore" or ""))
end
function enter()
    log("load " .. tostring(game:load("harbour")))
    local bell = timersAPI:get():create("bell", 0.5)
    bell.loop = true
    bell:setEvent(6, "bell_rang")
    log("save " .. tostring(game:save("s1")))
    sendEvent("back")
end
function back()
    log("restore " .. tostring(game:restore("s1")))
    restored = true
end
)";

TEST(GameSave, TheRestoredSceneHasItsDefaultCameraAndItsTimerRingsAgain)
{
    test::GameCoreFixture game;
    game.folder.script("main.lua", SCENE_TIMER_GAME);
    game.folder.gameIni("[debug]\nenable_script_log_msg = yes\n");
    ASSERT_TRUE(game.folder.build());
    test::TestGame& core = game.make();
    ASSERT_TRUE(core.initSystem());
    ASSERT_TRUE(core.initEngine());
    ASSERT_EQ(core.scriptEngine().runChecked("game_start"), SCRIPT_RUN_CALLED);
    // The frame that runs the queued events: the load, the save, the restore.
    core.mainLoop().pumpOnce();
    ASSERT_TRUE(game.logged("log():save true"));
    ASSERT_TRUE(game.logged("log():restore true"));
    EXPECT_FALSE(game.logged("log():ring")) << "no game time passed before the save";
    Scene* scene = core.commands().currentScene();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->name(), "harbour");
    ASSERT_NE(scene->currentSceneCamera(), nullptr);
    EXPECT_EQ(scene->currentSceneCamera()->name(), Scene::DEFAULT_CAMERA);
    ASSERT_NE(scene->timers().find("bell"), nullptr);
    // Frames a tenth of a second of the fake clock apart, until the bell rings.
    for (int frame = 0; frame < 100 && !game.logged("log():ring after restore"); ++frame) {
        game.clock.advanceSeconds(0.1);
        core.mainLoop().pumpOnce();
    }
    EXPECT_TRUE(game.logged("log():ring after restore"));
}

struct LoadAll : ::testing::Test {
    test::GameCoreFixture game;
    test::TestGame& core()
    {
        if (!game.core) {
            game.folder.script("main.lua", "function system_script_precompilation() end\n"
                                           "function system_reset() end\n");
            EXPECT_TRUE(game.folder.build());
            test::TestGame& app = game.make();
            EXPECT_TRUE(app.initSystem());
            EXPECT_TRUE(app.initEngine());
        }
        return *game.core;
    }
};

TEST_F(LoadAll, ACameraMaskOf127CharactersRoundTrips)
{
    test::TestGame& app = core();
    app.process().state().cameraMask = std::string(127, 'm');
    MemoryStream stream;
    ASSERT_GT(app.saveState().save_all(stream), 0);
    const std::string bytes = test::contentsOf(stream);
    EXPECT_EQ(bytes.substr(4, 2), std::string("\x7F\x00", 2));
    app.process().state().cameraMask = std::string(128, 'm');
    MemoryStream tooLong;
    EXPECT_LT(app.saveState().save_all(tooLong), 0);
}

TEST_F(LoadAll, ABrokenRecordLeavesTheStillFrameCamera)
{
    test::TestGame& app = core();
    app.process().state().cameraMode = CAMERA_OBSERVER;
    MemoryStream stream;
    ASSERT_GT(app.saveState().save_all(stream), 0);
    std::string bytes = test::contentsOf(stream);
    // The session record's scene-name length, after flags (4), mask length
    // (2), "auto" (4), game time (8) and the current scene (4).
    const int32_t broken = 1 << 30;
    std::memcpy(bytes.data() + 22, &broken, 4);
    MemoryStream in;
    EXPECT_GE(in.write(bytes.data(), static_cast<int32_t>(bytes.size())), 0);
    in.setPosition(0);
    EXPECT_LT(app.saveState().load_all(in), 0);
    EXPECT_EQ(app.process().state().cameraMode, CAMERA_STILLFRAME);
    EXPECT_TRUE(game.logged("Saved game NOT restored: its game progress record is broken, and the running game "
                            "was already reset (no scene, the first globals): load another save or start a new game"));

    MemoryStream noScene;
    ASSERT_GT(app.saveState().save_all(noScene), 0);
    noScene.setPosition(0);
    EXPECT_LT(app.saveState().load_all(noScene), 0);
    EXPECT_TRUE(game.logged("Current scene not selected"));
}

} // namespace
} // namespace kv

namespace kv {
namespace {

TEST(GameTitleOfARun, TheTitleVariableNamesTheWindowAndTheUserFolder)
{
    test::GameCoreFixture game;
    game.folder.script("main.lua", "function system_script_precompilation() end\nfunction system_reset() end\n"
                                   "function game_start() world:quitGame() end\n");
    ASSERT_TRUE(game.folder.globals("system array\n  SF_ui_title string \"A:B\"\n  mm_exit string \"Leave\"\n"));
    ASSERT_TRUE(game.folder.build());
    EXPECT_EQ(game.make().run(), PROCESS_EXIT_GAME_ENDED);
    EXPECT_EQ(game.core->paths().get(PATH_GAME_TITLE), "A B");
    EXPECT_EQ(game.core->mainWindow().title(), "A:B") << "the window shows the title as it is";
    EXPECT_EQ(game.core->mainWindow().closeText(), "Leave");
    EXPECT_EQ(game.core->paths().get(PATH_SAVE_FOLDER), game.folder.userData() + "/Bellmoray/A B/save");
}

TEST(GameTitleOfARun, WithoutGlobalsTheGameDoesNotStart)
{
    test::GameCoreFixture game;
    game.folder.script("main.lua", "function system_script_precompilation() end\nfunction system_reset() end\n");
    std::filesystem::remove(game.folder.dir.file("src/variables/globals.ptxt4"));
    ASSERT_TRUE(game.folder.build());
    EXPECT_NE(game.make().run(), PROCESS_EXIT_GAME_ENDED);
    EXPECT_TRUE(game.logged("Can't initialize game variables"));
}

TEST(GameSave, ThePlayerCameraSavedWithItsWordsHoldsAfterTheRestore)
{
    test::GameCoreFixture game;
    runScriptedGame(game, BLENDING_GAME, "demo array\n  visits number 0\n",
                    {"log():load true", "log():play true", "log():save true", "log():play again true",
                     "log():restore true", "log():restored 1.00 mode 6", "log():observed 1.00 mode 0"});
}

} // namespace
} // namespace kv
