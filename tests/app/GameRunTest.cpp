#include "app/GameProcessControl.h"
#include "app/GameCore.h"
#include "app/ThisMainWindow.h"
#include "app/GameCoreFixture.h"
#include "platform/gfx/null/NullDevice.h"
#include "platform/instance/InstanceLock.h"
#include "render/frame/RenderCore.h"
#include "render/device/VideoCore.h"
#include "support/GameLog.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

using platform::WindowEvent;
using platform::WindowEventType;

// The game keeps itself alive by events: game_start sends the first tick, ticks one to four each
// send the next, and the fifth quits. The window handlers only log, so a close request alone
// cannot end the run.
constexpr const char* TICKING_GAME = R"(
function system_script_precompilation() end
function system_reset() end
frames = 0
function game_start() sendEvent("tick") end
function tick()
    frames = frames + 1
    if frames >= 5 then world:quitGame() else sendEvent("tick") end
end
function game_close_window() log("close window") end
function game_window_ncactivate(active) log("ncactivate " .. active) end
function game_window_alt_enter() log("alt enter") end
)";

// The ticking game, run from start to end; windowed unless told otherwise.
struct TickingGame {
    test::GameCoreFixture game;

    // The video text is appended after the [debug] section, so it has to bring its own section
    // header. Anything that shapes the start-up, such as startEvents or a setup.ini, must be set
    // before the call.
    int32_t run(const std::string& script = TICKING_GAME,
                const std::string& video = "[video]\nwindowMode = YES\n")
    {
        game.folder.script("main.lua", script);
        game.folder.gameIni("[debug]\nenable_script_log_msg = yes\n" + video);
        // EXPECT, because gtest's ASSERT macros return without a value and so do not compile in a
        // function that returns one.
        EXPECT_TRUE(game.folder.build());
        return game.make().run();
    }

    // How the window was made: "create [Loading...] x,y WxH windowed".
    std::string creation() const
    {
        for (const std::string& call : game.windows->calls)
            if (call.starts_with("create "))
                return call;
        // With no window made the result is empty, which matches no expected creation line.
        return "";
    }
};

// Deriving from both puts game and run() straight into the test bodies, while TickingGame can
// still be made on its own where one test needs several games.
struct GameRun : ::testing::Test, TickingGame {};

TEST_F(GameRun, TheCloseButtonAsksTheScriptsAndTheGameGoesOn)
{
    game.startEvents = {WindowEvent::of(WindowEventType::CLOSE_REQUESTED)};
    EXPECT_EQ(run(), PROCESS_EXIT_GAME_ENDED);
    EXPECT_TRUE(game.logged("Pause [OFF]"));
    EXPECT_TRUE(game.logged("log():ncactivate true"));
    EXPECT_TRUE(game.logged("log():close window"));
    EXPECT_TRUE(game.logged("Windows message close: Add script event game_close_window();"));
    EXPECT_TRUE(game.logged("Called exit from script")) << "the game ran on until its script quit";
    // The state keeps the reason for the end, while run() returns the coarser process code: a
    // script quit and a closed window both give PROCESS_EXIT_GAME_ENDED.
    EXPECT_EQ(game.core->process().state().exitCode, EXIT_SCRIPT_QUIT);
}

TEST_F(GameRun, AQuitFromTheSessionEndsThePumpWithExitCodeOne)
{
    game.startEvents = {WindowEvent::of(WindowEventType::QUIT_REQUESTED)};
    EXPECT_EQ(run(), PROCESS_EXIT_GAME_ENDED);
    EXPECT_TRUE(game.logged("Called exit from task manager (Ctrl+Alt+Del)"));
    EXPECT_TRUE(game.logged("Windows message close: Add script event close_game_through_the_tack_manager();"));
    EXPECT_EQ(game.core->process().state().exitCode, EXIT_WINDOW_CLOSED);
    // The release runs the events still queued; a quit among them does not
    // change why the game ended.
    EXPECT_EQ(game.countLogged("Called exit from task manager (Ctrl+Alt+Del)"), 1);
}

TEST_F(GameRun, FocusLossPausesAWindowedGame)
{
    game.startEvents = {WindowEvent::of(WindowEventType::DEACTIVATED), WindowEvent::of(WindowEventType::ACTIVATED)};
    EXPECT_EQ(run(), PROCESS_EXIT_GAME_ENDED);
    const auto texts = game.logTexts();
    const auto on = std::find(texts.begin(), texts.end(), "Pause [ON]");
    ASSERT_NE(on, texts.end());
    // The four records must be neighbours: the pause changes first and the script hears of it
    // next, on losing the focus as on regaining it.
    EXPECT_EQ(*(on + 1), "log():ncactivate false");
    EXPECT_EQ(*(on + 2), "Pause [OFF]");
    EXPECT_EQ(*(on + 3), "log():ncactivate true");
}

TEST_F(GameRun, AWindowLargerThanTheScreenOpensAtTheOriginWithTheScreensSize)
{
    game.folder.gameIni("");
    game.make();
    EXPECT_TRUE(game.core->startPaths());
    ThisMainWindow& window = game.core->mainWindow();
    ASSERT_TRUE(window.create());
    game.windows->screen = {800, 600};
    EXPECT_EQ(window.computeRect(), (platform::WindowRect{0, 0, 800, 600}));
    EXPECT_TRUE(game.logged("This block is started when we set the window size larger than the monitor resolution."));
    game.windows->screen = {1920, 1080};
    // computeRect() writes the reduced size back to the mode, so the larger screen does not bring
    // the old size back. The 800x600 window is centred instead: (1920 - 800) / 2 = 560 and (1080 -
    // 600) / 2 = 240.
    EXPECT_EQ(window.computeRect(), (platform::WindowRect{560, 240, 800, 600})) << "the mode shrank to the screen";
}

// A smaller window is centred on the 1920x1080 desktop: 1024x768 lands at (1920 - 1024) / 2 = 448
// and (1080 - 768) / 2 = 156. A larger one, 2560x1440, is cut to the desktop and opens at 0,0.
TEST_F(GameRun, TheWindowFollowsTheVideoSettings)
{
    struct Case {
        const char* gameIni;
        const char* setupIni;
        const char* creation;
    };
    // Without a size of its own the game takes the desktop's (the null
    // adapter's is 1920 x 1080) unless the game says not to.
    const Case cases[] = {
        {"", nullptr, "create [Loading...] 0,0 1920x1080 full-screen"},
        {"[video]\nwindowMode = YES\n", nullptr, "create [Loading...] 0,0 1920x1080 windowed"},
        {"[game]\nuseDesktopResolution = no\n[video]\nwindowMode = YES\n", nullptr,
         "create [Loading...] 448,156 1024x768 windowed"},
        {"[video]\nwindowMode = YES\nres_width = 800\nres_height = 600\n", nullptr,
         "create [Loading...] 560,240 800x600 windowed"},
        {"[video]\nwindowMode = YES\n", "[video]\nres_width = 1280\nres_height = 720\n",
         "create [Loading...] 320,180 1280x720 windowed"},
        {"[video]\nwindowMode = YES\nres_width = 2560\nres_height = 1440\n", nullptr,
         "create [Loading...] 0,0 1920x1080 windowed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gameIni);
        // A new game for each case, since creation() returns the first window made and a shared
        // fixture would keep answering with the first case's.
        TickingGame fresh;
        if (c.setupIni)
            fresh.game.folder.dir.write("share/Bellmoray/Game/setup.ini", c.setupIni);
        EXPECT_EQ(fresh.run(TICKING_GAME, c.gameIni), PROCESS_EXIT_GAME_ENDED);
        EXPECT_EQ(fresh.creation(), c.creation);
    }
}

TEST_F(GameRun, NoDisplayStopsStartUp)
{
    game.noDisplay = true;
    EXPECT_EQ(run(), PROCESS_EXIT_SYSTEM_FAILED);
    EXPECT_TRUE(game.logged("Window Creation Error."));
    EXPECT_TRUE(game.logged("Can't initialize system resources"));
    // Comparing the whole list also proves that the terminal gets this one line and no second one
    // for the failed start-up.
    EXPECT_EQ(game.told, std::vector<std::string>{"game: Window Creation Error. The log: " + game.folder.userData() +
                                                  "/Bellmoray/Game/log/game.log"});
}

// Settings that name an adapter the machine no longer has (a second monitor
// unplugged) stop the start-up; the terminal says which one and how many exist.
TEST_F(GameRun, AnAdapterTheMachineDoesNotHaveIsNamedOnTheTerminal)
{
    // Adapters count from 0, so 1 asks for a second one where the null platform has a single
    // adapter.
    game.folder.dir.write("share/Bellmoray/Game/setup.ini", "[video]\nadapter = 1\n");
    EXPECT_EQ(run(), PROCESS_EXIT_SYSTEM_FAILED);
    EXPECT_TRUE(game.logged("Can't initialize system resources"));
    ASSERT_EQ(game.told.size(), 1u);
    EXPECT_NE(game.told[0].find("The settings ask for video adapter 1, but this machine has 1 (numbered from 0)"),
              std::string::npos)
        << game.told[0];
}

TEST_F(GameRun, ASecondInstanceShownInABoxIsAlsoToldOnTheTerminal)
{
    game.folder.dir.write("run/.keep", "");
    // Holds the game's own instance name in the same lock folder, and must stay in scope until
    // run() returns, or the game would get the lock and start.
    const platform::InstanceLock running(GameCore::INSTANCE_NAME, game.folder.lockFolder());
    ASSERT_TRUE(running.acquired());
    EXPECT_EQ(run(), PROCESS_EXIT_SYSTEM_FAILED);
    ASSERT_EQ(game.messageBox.shown.size(), 1u);
    EXPECT_EQ(game.messageBox.shown[0].text, "Other application instance already run");
    EXPECT_EQ(game.told, std::vector<std::string>{"Error: Other application instance already run"});
}

TEST(GameRenderFailure, ARendererThatCannotMakeItsObjectsInAFrameEndsTheGameAsAFailure)
{
    test::GameCoreFixture game;
    // game_start does nothing here, so no script quit can end the loop before the renderer fails.
    game.folder.script("main.lua", "function system_script_precompilation() end\nfunction system_reset() end\n"
                                   "function game_start() end\n");
    ASSERT_TRUE(game.folder.build());
    test::TestGame& core = game.make();
    ASSERT_TRUE(core.initSystem());
    ASSERT_TRUE(core.initEngine());
    // The device objects went with a device; the next frame cannot make them.
    core.render().deallocateRenderData();
    game.windowGfx->log().clear();
    auto* device = static_cast<platform::NullDevice*>(core.video().device().gfxDevice());
    ASSERT_NE(device, nullptr);
    // Failing every attempt, not just the next one, means that trying again within the frame
    // cannot succeed.
    device->script().failAlways("createVertexDeclaration", platform::GFX_ERR_OUT_OF_VIDEO_MEMORY);
    core.process().state().cameraMode = CAMERA_STILLFRAME;
    EXPECT_FALSE(core.setState(GAME_LOOP));
    // The failed state releases the game from inside the frame; the rest of
    // the frame runs on released cores, then the loop ends and releases again.
    EXPECT_TRUE(test::inOrder(game.logTexts(), {"Enter game loop mode", "Can't allocate render objects",
        "Releasing game loop...", "Exit", "Exit from game", "Releasing game loop..."}));
    EXPECT_EQ(core.process().state().exitCode, EXIT_RENDER_FAILED);
    EXPECT_EQ(processExitCodeOf(core.process().state().exitCode), PROCESS_EXIT_SYSTEM_FAILED);
    EXPECT_FALSE(core.video().device().hasDevice()) << "the release let go of the device";
}

TEST(GameRenderFailure, OnlyAFailedDeviceOrRendererMakesTheExitCodeAFailure)
{
    struct Case {
        int32_t exitCode;
        int32_t process;
    };
    const Case cases[] = {
        {EXIT_WINDOW_CLOSED, PROCESS_EXIT_GAME_ENDED},
        {EXIT_SCRIPT_QUIT, PROCESS_EXIT_GAME_ENDED},
        {EXIT_DEVICE_FAILED, PROCESS_EXIT_SYSTEM_FAILED},
        {EXIT_RENDER_FAILED, PROCESS_EXIT_SYSTEM_FAILED},
    };
    for (const Case& c : cases)
        EXPECT_EQ(processExitCodeOf(c.exitCode), c.process) << c.exitCode;
}

} // namespace
} // namespace kv
