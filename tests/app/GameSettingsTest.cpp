/*
 * Checks that values from the ini files and the registry end up in the parts of the game that use
 * them, and how the process handles pausing and an unknown state. Most tests write an ini file,
 * build a game whose paths are started, call readSettings and look at the render core, the mesh
 * and boat settings, the process state or the path table. The files have to be written before the
 * game is built. Mesh and boat settings live outside the game object, so the tests that change
 * them put the defaults back.
 */
#include "app/GameProcessControl.h"
#include "app/GameCore.h"
#include "character/BoatSettings.h"
#include "render/frame/RenderCore.h"
#include "render/resource/texture/TextureManager.h"
#include "core/debug/StandInTrace.h"
#include "core/path/PathSlot.h"
#include "core/path/PathTable.h"
#include "core/session/SaveGame.h"
#include "core/time/TimeCore.h"
#include "model/data/MeshRuntime.h"
#include "app/GameCoreFixture.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

// A fresh fixture for each test, with its own folder, registry and log. A test that needs several
// games resets game.core between them.
struct GameSettings : ::testing::Test {
    test::GameCoreFixture game;

    // Writes game.ini, then builds the game and starts its paths, leaving readSettings to the
    // test. The reference is good only until game.core is reset. EXPECT is used because ASSERT
    // cannot return from a function with a result.
    test::TestGame& startPaths(const std::string& ini)
    {
        game.folder.gameIni(ini);
        test::TestGame& core = game.make();
        EXPECT_TRUE(core.startPaths());
        return core;
    }
};

TEST_F(GameSettings, ReadersRunInTheirFixedOrder)
{
    test::TestGame& core = startPaths("");
    // Tracing begins after the paths are started, so the list holds the calls of readSettings
    // alone.
    StandInTraceScope trace;
    core.readSettings();
    const std::vector<std::string> expected = {
        // The fixed-function light, grid and model settings, read after the
        // companion's, are no stand-ins, nor are the sprites', the
        // particles', the visibility areas', the instancing groups', the
        // action items', the 2D layer's, the animation debug settings or the
        // physics core's, the teleport points', path following's, the
        // characters' two or the boats'.
        "settings: lights",
        "settings: camera",
        "settings: default key map",
    };
    // The whole list is compared, so a traced reader that is added, dropped or moved fails the
    // test.
    EXPECT_EQ(trace.calls(), expected);
}

TEST_F(GameSettings, TheTextureCacheSettingsOfTheUsersIniReachTheTextureManager)
{
    // The texture reader has no trace of its own: its effect shows it ran.
    game.folder.dir.write("game/user.ini",
                          "[render]\ntexture_render_cache_time = 12.5\nenable_texture_caching = yes\n");
    // The game.ini is empty here, so both values can only come from user.ini.
    test::TestGame& core = startPaths("");
    core.readSettings();
    EXPECT_EQ(core.render().textures().renderCacheTime(), 12.5);
    EXPECT_TRUE(core.render().textures().cachingEnabled());
}

TEST_F(GameSettings, TheRenderKeysReachTheRenderCoreAndTheProgressScreen)
{
    // The render core's reader runs between the grid's and the models'; its
    // keys show it ran, and the progress screen's rate is the render core's.
    game.folder.dir.write("game/user.ini", "[render]\nprogress_max_fps = 30\nHDR_bloom_bloor_offsetX = 6\n");
    test::TestGame& core = startPaths("");
    core.readSettings();
    // The rate is written as 30 and read as a float; 30 and 6 are exact in binary, so plain
    // equality is enough.
    EXPECT_EQ(core.render().settings().progress_max_fps, 30.0f);
    EXPECT_EQ(core.render().settings().HDR_bloom_bloor_offsetX, 6.0f);
}

TEST_F(GameSettings, TheMeshKeysReachTheMeshes)
{
    game.folder.dir.write("game/user.ini",
        "[render]\nmin_instances_per_group = 3\n"
        "[render-cache]\nenable_render_caching[CacheRenderTime_MESH] = no\nrender_cache_time[CacheRenderTime_MESH] = 4\n");
    test::TestGame& core = startPaths("");
    core.readSettings();
    // Copied first and reset on the next line, before any check, because meshRuntime() outlives
    // this game and later tests in the same process would otherwise see the changed values.
    const MeshSettings read = meshRuntime().settings;
    meshRuntime().settings = MeshSettings {};
    EXPECT_EQ(read.minInstancesPerGroup, 3);
    EXPECT_FALSE(read.renderCaching);
    EXPECT_EQ(read.renderCacheTime, 4.0f);
}

TEST_F(GameSettings, TheBoatKeysReachTheBoats)
{
    game.folder.dir.write("game/user.ini", "[boat]\ndistance_near = 2.5\nboat_swim_power = 0.75\n");
    test::TestGame& core = startPaths("");
    core.readSettings();
    // The same copy and reset as for the meshes: boatSettings() gives a reference to settings
    // shared beyond this test.
    const BoatSettings read = boatSettings();
    boatSettings() = BoatSettings {};
    EXPECT_EQ(read.distanceNear, 2.5f);
    EXPECT_EQ(read.swimPower, 0.75f);
    EXPECT_EQ(read.distanceSkip, 0.25f) << "an absent key keeps its default";
}

TEST_F(GameSettings, DebugKeysSetTheirBitsAndSayWhichAreOn)
{
    // One key with each spelling: yes and on switch a bit on, no leaves it off.
    test::TestGame& core = startPaths("[debug]\nscript_call_log = yes\nsound_log = no\nanimation_event = on\n");
    core.readSettings();
    // Compared for equality, so a bit set by sound_log = no or by a key that is absent would fail.
    EXPECT_EQ(core.process().state().debugFlags, uint32_t{DEBUG_SCRIPT_CALL | DEBUG_ANIMATION_EVENT});
    EXPECT_TRUE(game.logged("Enabled flag [script_call_log] debug."));
    EXPECT_TRUE(game.logged("Enabled flag [animation_event] debug."));
    EXPECT_FALSE(game.logged("Enabled flag [sound_log] debug."));
    EXPECT_FALSE(game.logged("Enabled flag [input_log] debug.")) << "an absent key logs nothing";
}

TEST_F(GameSettings, LanguageComesFromTheIniFileBeforeTheRegistry)
{
    struct Case {
        const char* ini;
        const char* language;
        const char* debugLanguage;
    };
    // In turn: lang in the ini wins over the registry's de; without lang, the registry key named
    // by reglang gives de; without reglang the registry is not asked, though it holds de, and the
    // language is en; an empty ini gives both defaults, en and ru.
    const Case cases[] = {
        {"[game]\nreglang = Software\\Game\nlang = fr\n", "fr", "ru"},
        {"[game]\nreglang = Software\\Game\n", "de", "ru"},
        {"[game]\ndebug_lang = uk\n", "en", "uk"},
        {"", "en", "ru"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        // The registry holds de in every round, so the rounds that expect fr or en show that it
        // was passed over or not asked.
        game.registry.set("Software\\Game", "lang", "de");
        test::TestGame& core = startPaths(c.ini);
        core.readSettings();
        EXPECT_EQ(core.paths().get(PATH_LANGUAGE), c.language);
        EXPECT_EQ(core.paths().get(PATH_DEBUG_LANGUAGE), c.debugLanguage);
        // Ends this round's game before the next is built from another ini; core must not be used
        // after this.
        game.core.reset();
    }
}

TEST_F(GameSettings, SimulationRateIsAtLeastOne)
{
    struct Case {
        const char* ini;
        float rate;
    };
    // No key gives 20, and 30 is taken as it is. The last value is written with a comma: whether
    // that reads as 0.5 or stops at 0, it is below one and is raised to 1.
    for (const Case c : {Case{"", 20.0f}, Case{"[game]\nmin_simulation_fps = 30\n", 30.0f},
                         Case{"[game]\nmin_simulation_fps = 0,5\n", 1.0f}}) {
        SCOPED_TRACE(c.ini);
        test::TestGame& core = startPaths(c.ini);
        core.readSettings();
        EXPECT_EQ(core.process().state().minSimulationFps, c.rate);
        game.core.reset();
    }
}

TEST_F(GameSettings, PauseChangesTheFlagAndTheClockOnceButLogsEachCall)
{
    // Pausing needs neither paths nor settings, so the game is only built.
    test::TestGame& core = game.make();
    core.process().pause(true);
    // The repeated call changes nothing more but still writes its line, hence two lines in the
    // log.
    core.process().pause(true);
    EXPECT_EQ(game.countLogged("Pause [ON]"), 2);
    EXPECT_TRUE(core.process().state().stateFlags & STATE_WINDOW_PAUSE);
    EXPECT_TRUE(core.clocks().game.paused);
    // One call undoes both pauses: they are a state, not a count.
    core.process().pause(false);
    EXPECT_FALSE(core.process().state().stateFlags & STATE_WINDOW_PAUSE);
    EXPECT_FALSE(core.clocks().game.paused);
}

TEST_F(GameSettings, UnknownGameStatesAreReportedAndKeepTheGameRunning)
{
    test::TestGame& core = game.make();
    // True means the game goes on: a state without an implementation is logged by its number, here
    // 7, and does not end the run.
    EXPECT_TRUE(core.setState(GAME_LOADANIMATION));
    EXPECT_TRUE(game.logged("Game state 7 NOT implemented"));
}

} // namespace
} // namespace kv
