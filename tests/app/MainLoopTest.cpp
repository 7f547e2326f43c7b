#include "app/GameProcessControl.h"
#include "app/GameSessionHost.h"
#include "app/GameCore.h"
#include "app/ThisMainLoop.h"
#include "app/ThisMainWindow.h"
#include "core/debug/StandInTrace.h"
#include "core/script/ScriptEngine.h"
#include "core/script/ScriptEvent.h"
#include "app/GameCommands.h"
#include "scene/Scene.h"
#include "core/time/TimeCore.h"
#include "app/GameCoreFixture.h"
#include "story/QuestLogic.h"

#include <algorithm>
#include <string>
#include <gtest/gtest.h>

namespace kv {
namespace {

struct MainLoop : ::testing::Test {
    test::GameCoreFixture game;

    test::TestGame& core()
    {
        if (!game.core) {
            game.make();
            EXPECT_TRUE(game.core->startPaths());
        }
        return *game.core;
    }
    // A game started up to its window and device (on the null graphics layer).
    test::TestGame& started()
    {
        if (!game.core) {
            EXPECT_TRUE(game.folder.build());
            game.make();
            EXPECT_TRUE(game.core->initSystem());
        }
        return *game.core;
    }
    // The presents the device has made so far.
    int32_t presents() const { return game.windowGfx ? game.windowGfx->log().count("present") : -1; }
    // One frame after `seconds` of the clock (the first frame only starts the clocks).
    std::vector<std::string> frameAfter(double seconds)
    {
        game.clock.advanceSeconds(seconds);
        StandInTraceScope trace;
        core().mainLoop().frame();
        return trace.calls();
    }
};

size_t countOf(const std::vector<std::string>& calls, const std::string& call)
{
    return static_cast<size_t>(std::count(calls.begin(), calls.end(), call));
}

TEST_F(MainLoop, AFrameAdvancesTheSubsystemsInOrder)
{
    started().process().state().cameraMode = CAMERA_STILLFRAME;
    const int32_t before = presents();
    const int32_t scenesBefore = game.windowGfx->log().count("beginScene");
    const std::vector<std::string> expected = {
        "timers", "simulation step",
    };
    // A pending quest command runs in the frame's quest step.
    started().quests().stack().push("frame_probe", "", "", 0);
    started().quests().stack().setPending(1);
    EXPECT_EQ(frameAfter(0.0), expected);
    EXPECT_TRUE(started().quests().stack().empty());
    EXPECT_EQ(started().quests().stack().pending(), 0);
    EXPECT_EQ(game.windowGfx->log().count("beginScene"), scenesBefore + 1) << "the render step draws one scene";
    EXPECT_EQ(presents(), before + 1) << "the render step ends with the present";
}

TEST_F(MainLoop, WithoutASceneOnlyTheStillFrameModeDraws)
{
    for (const int32_t mode : {CAMERA_OBSERVER, CAMERA_GAME, CAMERA_DIALOG, CAMERA_2D}) {
        started().process().state().cameraMode = mode;
        const int32_t before = presents();
        const int32_t scenes = game.windowGfx->log().count("beginScene");
        frameAfter(0.01);
        EXPECT_EQ(game.windowGfx->log().count("beginScene"), scenes) << mode;
        EXPECT_EQ(presents(), before) << mode;
    }
    started().process().state().cameraMode = CAMERA_STILLFRAME;
    const int32_t before = presents();
    const int32_t scenes = game.windowGfx->log().count("beginScene");
    frameAfter(0.01);
    EXPECT_EQ(game.windowGfx->log().count("beginScene"), scenes + 1);
    EXPECT_EQ(presents(), before + 1);
}

TEST_F(MainLoop, TheFrameIsCutIntoFixedSimulationSteps)
{
    struct Case {
        float rate;
        double delta;
        size_t steps;
    };
    const Case cases[] = {
        {20.0f, 0.125, 3},
        {20.0f, 0.05, 1},
        {20.0f, 0.0, 1},
        {1.0f, 1.5, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delta);
        game.folder.gameIni("[game]\nmin_simulation_fps = " + std::to_string(static_cast<int>(c.rate)) + "\n");
        core().readSettings();
        frameAfter(0.0);
        EXPECT_EQ(countOf(frameAfter(c.delta), "simulation step"), c.steps);
        game.core.reset();
    }
}

// The current scene's random characters are chosen again at most once a
// period of world time (2 s by default), and not while the camera mode
// stands the world still, where only the time of the last choice follows
// the clock; leaving Stillframe starts the period again.
TEST_F(MainLoop, RandomCharactersAreChosenAgainOncePerPeriodWhileTheWorldRuns)
{
    game.folder.script("main.lua", test::HARBOUR_ON_ENTER);
    ASSERT_TRUE(game.folder.build());
    Scene* scene = game.makeAndEnter();
    test::TestGame& app = *game.core;
    ASSERT_NE(scene, nullptr);

    struct Phase {
        int32_t mode;
        int frames; // of half a second each
        size_t stamps; // frames that moved the time of the last choice
    };
    const Phase phases[] = {
        {CAMERA_GAME, 8, 2},       // world time 0.5 .. 4: at 1 (the first is one second after -1) and at 3
        {CAMERA_STILLFRAME, 8, 8}, // the world stands; the time follows the clock, nothing is chosen
        {CAMERA_GAME, 3, 0},       // the period starts again where Stillframe left it
        {CAMERA_GAME, 1, 1},
    };
    frameAfter(0.0);
    for (const Phase& phase : phases) {
        SCOPED_TRACE(phase.mode);
        app.process().state().cameraMode = phase.mode;
        size_t stamps = 0;
        for (int i = 0; i < phase.frames; ++i) {
            const double before = scene->lastNpcRandomization;
            frameAfter(0.5);
            stamps += scene->lastNpcRandomization != before ? 1 : 0;
        }
        EXPECT_EQ(stamps, phase.stamps);
    }
}

TEST_F(MainLoop, InactiveWindowSleepsByItsFormAndRunsNoFrame)
{
    struct Case {
        bool fullScreen;
        double slept;
    };
    for (const Case c : {Case{false, 0.025}, Case{true, 0.5}}) {
        SCOPED_TRACE(c.fullScreen);
        core();
        ThisMainWindow& window = game.core->mainWindow();
        ASSERT_TRUE(window.create());
        window.setFullScreen(c.fullScreen);
        window.handle(platform::WindowEvent::of(platform::WindowEventType::DEACTIVATED));
        // Full-screen windows do not pause on deactivation; the pump still waits.
        const int64_t before = game.clock.counter();
        StandInTraceScope trace;
        game.core->mainLoop().pumpOnce();
        EXPECT_NEAR(static_cast<double>(game.clock.counter() - before) / 1e6, c.slept, 1e-9);
        EXPECT_EQ(countOf(trace.calls(), "input"), 0u) << "no frame while inactive";
        game.core.reset();
    }
}

TEST_F(MainLoop, APresentThatReturnsEarlyWaitsOutTheRefreshUnlessVSyncIsOff)
{
    struct Case {
        const char* what;
        std::string vSync;
        bool paused;
        double wait;
    };
    // The null device presents at once, and the offscreen desktop names no
    // refresh rate: the aim is 60 Hz.
    const Case cases[] = {
        {"vSync one: the frame waits out the refresh", "one", false, 1.0 / 60.0},
        {"the default interval waits as one does", "Default", false, 1.0 / 60.0},
        {"vSync off runs free", "None", false, 0.0},
        {"a paused game's picture waits too", "one", true, 1.0 / 60.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every frame drawn and presented, unchanged or not.
        game.folder.gameIni("[video]\nwindowMode = YES\nvSync = " + c.vSync + "\nredraw_unchanged = 1\n");
        started().process().state().cameraMode = CAMERA_STILLFRAME;
        game.core->sessionHost().setGamePaused(c.paused);
        game.core->mainLoop().pumpOnce();
        const int32_t before = presents();
        const int64_t start = game.clock.counter();
        game.core->mainLoop().pumpOnce();
        EXPECT_EQ(presents(), before + 1);
        EXPECT_NEAR(static_cast<double>(game.clock.counter() - start) / 1e6, c.wait, 1e-6);
        EXPECT_TRUE(game.logged("Unchanged 2D frames are drawn again"));
        game.core.reset();
    }
}

TEST_F(MainLoop, AnUnchangedFrameRunsButIsNeitherDrawnNorPresentedAndStillWaitsOutTheRefresh)
{
    struct Case {
        const char* what;
        std::string vSync;
        bool paused;
    };
    // The null device presents at once, and the offscreen desktop names no
    // refresh rate: the aim is 60 Hz, which paces a frame left unpresented
    // even with vSync off (it has no swap to run free on).
    const Case cases[] = {
        {"vSync one", "one", false},
        {"vSync off", "None", false},
        {"a paused game's picture", "one", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game.folder.gameIni("[video]\nwindowMode = YES\nvSync = " + c.vSync + "\n");
        started().process().state().cameraMode = CAMERA_STILLFRAME;
        game.core->sessionHost().setGamePaused(c.paused);
        game.core->mainLoop().pumpOnce();
        const int32_t before = presents();
        const int32_t scenes = game.windowGfx->log().count("beginScene");
        const int64_t start = game.clock.counter();
        StandInTraceScope trace;
        game.core->mainLoop().pumpOnce();
        EXPECT_EQ(presents(), before) << "the screen already shows the frame";
        EXPECT_EQ(game.windowGfx->log().count("beginScene"), scenes) << "nothing is drawn";
        EXPECT_NEAR(static_cast<double>(game.clock.counter() - start) / 1e6, 1.0 / 60.0, 1e-6);
        EXPECT_EQ(countOf(trace.calls(), "timers"), c.paused ? 0u : 1u) << "the frame's update runs as ever";
        // A window whose picture was spoiled gets the frame drawn again.
        game.core->mainWindow().handle(platform::WindowEvent::of(platform::WindowEventType::EXPOSED));
        game.core->mainLoop().pumpOnce();
        EXPECT_EQ(presents(), before + 1);
        EXPECT_EQ(game.windowGfx->log().count("beginScene"), scenes + 1);
        EXPECT_TRUE(game.logged("Unchanged 2D frames are not drawn again"));
        game.core.reset();
    }
}

TEST_F(MainLoop, APausedGameRunsNoFrame)
{
    core().sessionHost().setGamePaused(true);
    ASSERT_TRUE(game.core->mainWindow().create());
    StandInTraceScope trace;
    game.core->mainLoop().pumpOnce();
    EXPECT_TRUE(trace.calls().empty());
}

TEST_F(MainLoop, WaitingEventsAreAnsweredBeforeAnyFrame)
{
    core().process().state().cameraMode = CAMERA_STILLFRAME;
    game.startEvents = {platform::WindowEvent::of(platform::WindowEventType::DISPLAY_CHANGED),
                        platform::WindowEvent::of(platform::WindowEventType::DISPLAY_CHANGED)};
    ASSERT_TRUE(game.core->mainWindow().create());
    StandInTraceScope trace;
    game.core->mainLoop().pumpOnce();
    game.core->mainLoop().pumpOnce();
    EXPECT_TRUE(trace.calls().empty());
    EXPECT_EQ(game.windows->queuedEvents(), 0u);
}

} // namespace
} // namespace kv
