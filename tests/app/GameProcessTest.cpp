// The real game executable on small game folders: exit codes and log lines
// of whole runs.
#include "core/file/FilePath.h"
#include "kvimage/ImageWriter.h"
#include "kvimage/TextureFixtures.h"
#include "platform/instance/InstanceLock.h"
#include "platform/process/Process.h"
#include "support/GameFolder.h"
#include "support/GameLog.h"
#include "support/ScopedEnvironment.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>

namespace kv {
namespace {

// Runs the built game as a child process on a freshly made folder and judges it from outside, by
// its exit code, its log and what it printed. The script is written, the packages are built and
// the executable is copied in before the start; the log is read once the process has ended. Tests
// that loop over cases make a folder for each case and point XDG_DATA_HOME at it, so the runs do
// not share a log. Both scripts below quit from a queued event, not from game_start, so the game
// loop is entered first.
constexpr const char* QUITTING_GAME = R"(
function system_script_precompilation() end
function system_reset() end
function game_start() sendEvent("tick") end
function tick() world:quitGame() end
)";

// Loads a scene, lets a few frames draw it, then quits.
constexpr const char* THREE_FRAMES_IN_A_SCENE = R"(
function system_script_precompilation() end
function system_reset() end
frames = 0
function game_start() sendEvent("enter") end
function enter() game:load("harbour") sendEvent("tick") end
function tick()
    frames = frames + 1
    if frames >= 3 then world:quitGame() else sendEvent("tick") end
end
)";

using test::builtGame;
using test::inOrder;
using test::logLines;

// SetUp prepares the environment and runGame fills the folder and starts the game, so a test adds
// its settings, textures or cursor between the two. gtest makes a new fixture for each test, and
// no folder is carried over to the next.
struct GameProcess : ::testing::Test {
    test::GameFolder folder;
    test::ScopedEnvironment environment;

    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test body, so a missing executable is
        // named here and does not surface later as an exception from copy_file.
        if (!fileExists(builtGame()))
            GTEST_FAIL() << "the game is not built at " << builtGame();
        environment.gameProcess(folder.userData(), folder.lockFolder(), "offscreen");
        // Writing a file into it makes the run folder exist before the game starts.
        folder.dir.write("run/.keep", "");
    }

    // Gives back the exit code of the finished process and leaves its terminal output in
    // output.txt. As it returns a value it cannot use ASSERT, so a failed build is recorded but
    // does not keep the game from being started.
    int runGame(const std::string& script)
    {
        if (!script.empty())
            folder.script("main.lua", script);
        EXPECT_TRUE(folder.build());
        // copy_file throws if the target is already there, so a test that runs the game twice has
        // to clear the game folder in between.
        std::filesystem::copy_file(builtGame(), folder.executable());
        return platform::runProgram(folder.executable(), {}, folder.dir.file("output.txt"));
    }
    std::vector<std::string> log() const { return logLines(folder.logText()); }
};

TEST_F(GameProcess, ANormalRunLogsItsWholeLifeAndExitsWithZero)
{
    EXPECT_EQ(runGame(QUITTING_GAME), 0);
    const auto lines = log();
    // Other lines may stand between these: the build line checked below follows the dashes
    // directly and is not in the list.
    EXPECT_TRUE(inOrder(lines, {
                                   "--------------------------------------------",
                                   "Data version base = 00000000, runtime = 0000000B",
                                   "Engine initialization done",
                                   "Play game",
                                   "Enter game loop mode",
                                   "Called exit from script",
                                   "Exit from game",
                                   "Releasing game loop...",
                                   "Release resources...",
                                   "Exit from game.",
                               }))
        << folder.logText();
    const auto dashes = std::find(lines.begin(), lines.end(), "--------------------------------------------");
    ASSERT_NE(dashes, lines.end());
    // Keeps the next check from reading past the end when the dashes are the last line of the log.
    ASSERT_NE(dashes + 1, lines.end());
    // With 0 as its start, rfind matches only at the beginning of the line; what follows the
    // bracket depends on the build and is not compared.
    EXPECT_EQ((dashes + 1)->rfind("Build from: [", 0), 0u) << *(dashes + 1);
}

// Two runs in one folder: the first has everything the game asks for, the second lacks the cursor
// and the splash. Both exit with 0, since logged errors change what the terminal shows and not the
// exit code.
TEST_F(GameProcess, ARunThatLoggedErrorsEndsWithTheirCountAndACleanRunSaysNothing)
{
    const std::string logPath = folder.userData() + "/Bellmoray/Game/log/game.log";
    // A game with all it reads: its title, settings, shaders, cursor and splash.
    ASSERT_TRUE(folder.globals("system array\n  SF_ui_title string \"Clean\"\n  mm_exit string \"Quit\"\n"));
    // The settings and the shaders, which both runs need. The second run has to put them back
    // after the whole game folder is removed.
    const auto complete = [this] {
        folder.gameIni("[game]\nlang = en\n");
        std::filesystem::copy_file(KV_SHADER_PACKAGE, folder.dir.file("game/shaders.0050"));
    };
    complete();
    ImageBuffer pointer = pointerPicture(32);
    ASSERT_TRUE(writePngFile(pointer, folder.dir.file("game/cursor/pointer.png")));
    const ImageBuffer splash = solidPicture(32, 32, 0xFF000000);
    folder.dir.write("game/.texture/default/splash_screen.dds", ddsPicture(splash, true));
    EXPECT_EQ(runGame(test::framesThenQuitScript(30)), 0);
    EXPECT_EQ(test::errorLines(folder.logText()), std::vector<std::string>{}) << folder.logText();
    EXPECT_EQ(folder.dir.read("output.txt"), "");

    // Without them every frame asks for the cursor: it is logged once.
    std::filesystem::remove_all(folder.dir.file("game"));
    // The cursor and the splash stay away this time; the packages are built again by runGame.
    complete();
    EXPECT_EQ(runGame(test::framesThenQuitScript(30)), 0);
    // The cursor accounts for two lines and the splash for one. The whole list is compared, so a
    // cursor error repeated in each of the 30 frames would fail here.
    EXPECT_EQ(test::errorLines(folder.logText()),
              (std::vector<std::string>{
                  "VideoDevice.CreateMouseSurf D3DXGetImageInfoFromFile",
                  "VideoDevice.UpdateMouseSurf CreateMouseSurf",
                  "Texture import failed: Expected external texture [" + folder.gameFolder() +
                      "/.texture/default/splash_screen.dds]",
              }))
        << folder.logText();
    // The count is that of the three lines above.
    EXPECT_EQ(folder.dir.read("output.txt"), "3 errors logged, see " + logPath + "\n");
}

// The order of the lines carries this test. The splash is imported before the engine is ready, the
// scene is created inside the game loop because the script loads it from an event, and the render
// core's data goes after the release of resources has begun.
TEST_F(GameProcess, TheSplashShowsAtStartThenTheSceneIsDrawnUntilTheRenderCoreLetsGo)
{
    const ImageBuffer splash = solidPicture(32, 32, 0xFF3A6EA5);
    folder.dir.write("game/.texture/default/splash_screen.dds", ddsPicture(splash, true));
    folder.gameIni("[debug]\nresource_log = yes\n");
    EXPECT_EQ(runGame(THREE_FRAMES_IN_A_SCENE), 0);
    EXPECT_TRUE(inOrder(log(), {
                                   "Import external texture [splash_screen.dds].",
                                   "Engine initialization done",
                                   "Enter game loop mode",
                                   "Scene objects created",
                                   "Called exit from script",
                                   "Exit from game",
                                   "Release resources...",
                                   "Deallocate render core data",
                                   "Exit from game.",
                               }))
        << folder.logText();
}

TEST_F(GameProcess, ASplashThatCannotBeFoundIsReportedAndStartUpGoesOn)
{
    folder.gameIni("[game]\nsplash = title.png\n");
    EXPECT_EQ(runGame(QUITTING_GAME), 0);
    const auto lines = log();
    // The path of the test's folder stands in the middle of the message, so only its beginning and
    // the texture's place under the game folder are matched.
    const auto report = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.rfind("Texture import failed: Expected external texture [", 0) == 0
            && line.find("/.texture/default/title.png]") != std::string::npos;
    });
    EXPECT_NE(report, lines.end()) << folder.logText();
    EXPECT_TRUE(inOrder(lines, {"Engine initialization done", "Enter game loop mode", "Exit from game."}));
}

// The first case gives no size and expects 1024x768; the second asks for 480 by 640 and expects
// exactly that in the screen line.
TEST_F(GameProcess, TheDeviceIsMadeOnTheWindowInTheModeOfTheVideoSettings)
{
    struct Case {
        const char* video;
        const char* screen;
    };
    const Case cases[] = {
        {"[video]\nwindowMode = YES\n", "Screen [22][75](1)+[0] (AA [0][0]) 1024x768, 0 Hz, 32bit, Window mode"},
        // A portrait window that fits the offscreen driver's screen of 1024 x 768.
        {"[video]\nwindowMode = YES\nres_width = 480\nres_height = 640\n",
         "Screen [22][75](1)+[0] (AA [0][0]) 480x640, 0 Hz, 32bit, Window mode"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.video);
        test::GameFolder own;
        // SetUp gave the game the fixture's user data folder. It has to be changed before the
        // start, because the log is read from this case's folder.
        environment.set("XDG_DATA_HOME", own.userData().c_str());
        own.script("main.lua", QUITTING_GAME);
        own.gameIni(c.video);
        ASSERT_TRUE(own.build());
        std::filesystem::copy_file(builtGame(), own.executable());
        EXPECT_EQ(platform::runProgram(own.executable(), {}, own.dir.file("output.txt")), 0);
        const auto lines = logLines(own.logText());
        // The offscreen driver gives a real GL context: the adapters are
        // asked on the probe, the device is made on the game's window.
        EXPECT_TRUE(inOrder(lines, {"Find video adapter...", "Found Video accelerator: [OpenGL display adapter]",
                                    "DirectX render device connected to [0:HAL]", c.screen,
                                    "[render] Select mixed VP", "Engine initialization done", "Exit from game."}))
            << own.logText();
        // The renderer's name differs between machines, so only the two ends of the line are
        // compared.
        const auto onWindow = std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
            return line.starts_with("GL renderer [") && line.ends_with("on SDL window");
        });
        EXPECT_EQ(onWindow, 2) << "the probe's context and the window's";
    }
}

// The test plays the first instance itself by holding the lock in the folder that SetUp gave to
// the game. The lock is a local object and so stays held until runGame has returned.
TEST_F(GameProcess, ASecondInstanceShowsItsMessageAndWritesNoLog)
{
    const platform::InstanceLock running("zp6 game instance", folder.lockFolder());
    // If the lock were not held, the game would start as usual and the checks below would say
    // nothing about a second instance.
    ASSERT_TRUE(running.acquired());
    EXPECT_EQ(runGame(QUITTING_GAME), 1);
    EXPECT_NE(folder.dir.read("output.txt").find("Other application instance already run"), std::string::npos);
    EXPECT_TRUE(folder.logText().empty());
}

// The exit code tells how far the start got: 1 when the system resources fail, 2 when the engine
// resources fail, and 0 when only game_start fails, since the engine is up by then and the game
// closes in the normal way.
TEST_F(GameProcess, StartUpFailuresEndWithTheirExitCodesAndOneLineOnTheTerminal)
{
    struct Case {
        const char* what;
        const char* script;
        bool removeRules;
        bool removeLocales;
        int exitCode;
        std::vector<std::string> lines;
        // What the terminal shows before ". The log: <path>".
        std::string told;
    };
    // The numbers in the script messages are lines of the script in the same case: error() stands
    // on the third line, hence main:3, and the unfinished parameter list ends on the second, hence
    // main:2.
    const Case cases[] = {
        {"no rules file", QUITTING_GAME, true, false, 1,
         {"Can't initialize game file resources database", "Can't initialize system resources"},
         "game: Can't initialize game file resources database: Expected game resources rules file at [data.txt]"},
        {"no locale store", QUITTING_GAME, false, true, 1,
         {"Can't initialize game variables", "Can't initialize system resources"},
         "game: Can't initialize game variables: Failed load resource [locale.ptxt4] with mask [loc]: NOT FOUND"},
        {"no system_reset", "function system_script_precompilation() end\nfunction game_start() end", false, false,
         2,
         {"Can't execute script system reset: system_reset() is invalid", "Can't initialize script engine",
          "Can't initialize engine resources"},
         "game: Can't initialize script engine: Can't call undefined script function [system_reset]"},
        {"a script Lua cannot read", "function system_reset() end\nfunction broken(", false, false, 2,
         {"Fail to load Lua file :[main]", "Can't load script resource [main]", "Can't initialize script engine"},
         "game: Can't initialize script engine: Fail to load Lua file :[main]: main:2: <name> or '...' expected "
         "near '<eof>'"},
        {"game_start raises", "function system_reset() end\nfunction game_start()\n error('broken') end", false,
         false, 0,
         {"Scene initialization SCRIPT crashed.", "Releasing game loop...", "Exit from game",
          "Releasing game loop...", "Exit from game."},
         "game: Scene initialization SCRIPT crashed: main:3 > main:3: broken"},
        {"no game_start", "function system_reset() end", false, false, 0,
         {"Can't call undefined script function [game_start]", "Scene initialization SCRIPT crashed."},
         "game: Scene initialization SCRIPT crashed: Can't call undefined script function [game_start]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::GameFolder own;
        environment.set("XDG_DATA_HOME", own.userData().c_str());
        own.script("main.lua", c.script);
        ASSERT_TRUE(own.build());
        // This has to come after the build, which puts the rules file into the game folder.
        if (c.removeRules)
            std::filesystem::remove(own.gameFolder() + "/data.txt");
        if (c.removeLocales) {
            // These rules name no locale, so the second build packs the scripts and the variables
            // without it.
            own.dir.write("src/data.txt", "[game#.pak]\nscripts.lua >> scripts\nvar.ptxt4 >> variables\n");
            ASSERT_TRUE(own.build());
        }
        std::filesystem::copy_file(builtGame(), own.executable());
        EXPECT_EQ(platform::runProgram(own.executable(), {}, own.dir.file("output.txt")), c.exitCode);
        EXPECT_TRUE(inOrder(logLines(own.logText()), c.lines)) << own.logText();
        const std::string output = own.dir.read("output.txt");
        if (c.told.empty()) {
            EXPECT_EQ(output, "");
            continue;
        }
        const std::string logPath = own.userData() + "/Bellmoray/Game/log/game.log";
        // The whole output is compared, so the terminal gets a single line even where the log
        // holds several for the same failure.
        EXPECT_EQ(output, c.told + ". The log: " + logPath + "\n");
    }
}

} // namespace
} // namespace kv
