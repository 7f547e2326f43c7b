// The game's video device on the null graphics layer: start-up without a
// device, a device lost for good, the switch of display mode with its reload
// events, the options that ask for one, and the hardware cursor.
#include "app/GameProcessControl.h"
#include "app/GameCore.h"
#include "app/GameCoreFixture.h"
#include "app/ThisMainWindow.h"
#include "core/path/PathSlot.h"
#include "core/path/PathTable.h"
#include "core/settings/IniConfig.h"
#include "kvimage/ImageWriter.h"
#include "render/device/VideoCore.h"
#include "support/GameLog.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace kv {
namespace {

using namespace platform;

// Loads a scene, so that frames are drawn, then ticks; a reload is logged.
constexpr const char* DRAWING_GAME = R"(
function system_script_precompilation() end
function system_reset()
    game.onStartReload = "reload_start"
    game.onFinishReload = "reload_finish"
end
ticks = 0
function game_start() sendEvent("enter") end
function enter()
    game:load("harbour")
    if switch_mode then game:recreateWindow() end
    sendEvent("tick")
end
function tick()
    ticks = ticks + 1
    if ticks >= 200 then world:quitGame() else sendEvent("tick") end
end
function reload_start() log("reload start") end
function reload_finish() log("reload finish") end
)";

// Tests set `prepareGfx` before they call run(), since the game and its device are made inside it.
struct GameDevice : ::testing::Test {
    test::GameCoreFixture game;

    // `prelude` goes in front of the script, so it can set globals the script reads. `video`
    // follows the [debug] section and has to open a section of its own, or its keys would count as
    // debug settings.
    int32_t run(const std::string& prelude = "", const std::string& video = "[video]\nwindowMode = YES\n")
    {
        game.folder.script("main.lua", prelude + DRAWING_GAME);
        game.folder.gameIni("[debug]\nenable_script_log_msg = yes\n" + video);
        // The ASSERT_ macros return without a value and so don't compile in a function that
        // returns a number; EXPECT_ is used here.
        EXPECT_TRUE(game.folder.build());
        return game.make().run();
    }
    // The qualifier is needed: inside the fixture the plain name finds this one-argument member,
    // which hides the free function.
    bool inOrder(const std::vector<std::string>& lines) const { return test::inOrder(game.logTexts(), lines); }
};

TEST_F(GameDevice, StartUpLogsTheAdapterTheModeAndTheVertexProcessing)
{
    // Without settings of its own the game runs at the desktop's size with
    // the default presentation interval: the adapter's class defaults.
    EXPECT_EQ(run(), PROCESS_EXIT_GAME_ENDED);
    EXPECT_TRUE(inOrder({"Find video adapter...", "Found Video accelerator: [Null display adapter]",
                         "DirectX render device connected to [0:HAL]",
                         "Screen [22][75](1)+[0] (AA [0][0]) 1920x1080, 0 Hz, 32bit, Window mode",
                         "[render] Select mixed VP", "Engine initialization done"}));
}

TEST_F(GameDevice, NoDeviceEvenWithTheSafeSettingsStopsStartUp)
{
    // The hook is told whether the system is the window's, and the failure is planted only there.
    // It has to be lasting: a single failure would be used up by the first attempt, and the second
    // one with the safe settings would succeed.
    game.prepareGfx = [](NullSystem& system, bool window) {
        if (window)
            system.script().failAlways("createDevice", GFX_ERR_OUT_OF_VIDEO_MEMORY);
    };
    EXPECT_EQ(run(), PROCESS_EXIT_SYSTEM_FAILED);
    EXPECT_TRUE(inOrder({"Can't initialize video device", "render engine initialization failed",
                         "Can't initialize system resources"}));
}

TEST_F(GameDevice, ADeviceThatCannotBeMadeAgainEndsTheGameAsAFailure)
{
    // The first creation passes, so start-up completes. The failures after it are many enough to
    // stop both the attempt to restore the device and the one with the safe settings.
    game.prepareGfx = [](NullSystem& system, bool window) {
        if (!window)
            return;
        // Made once at start-up; the first frame asks for it to be made again.
        system.script().failAfter("createDevice", 1, GFX_ERR_OUT_OF_VIDEO_MEMORY, 1000);
        // This state is what makes the loop ask for a new device; the failing creation alone would
        // not show until something else wanted one.
        system.script().setCooperativeLevel(GFX_ERR_DEVICE_NOT_RESET);
    };
    EXPECT_EQ(run(), PROCESS_EXIT_SYSTEM_FAILED);
    // run() answers with the general code for a failed system, while the process state keeps the
    // precise cause. Both are checked.
    EXPECT_EQ(game.core->process().state().exitCode, EXIT_DEVICE_FAILED);
    EXPECT_TRUE(inOrder({"D3DERR_DEVICENOTRESET", "Can't restore D3D device: Back to safe settings",
                         "Can't restore safe D3D device", "Critical D3D error: Can't create D3D Device",
                         "Releasing game loop...", "Exit from game."}));
    EXPECT_EQ(game.countLogged("Critical D3D error: Can't create D3D Device"), 1) << "the pump ended at once";
}

TEST_F(GameDevice, TheDisplayModeSwitchResetsTheDeviceAndReloads)
{
    // Both cases have to end in the same reload and the same normal exit; only the lines before
    // the reload differ.
    struct Case {
        const char* what;
        bool resetFails;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"the device resets in place", false, {"log():reload start", "log():reload finish", "Called exit from script"}},
        {"a failed reset leaves the device to the machine", true,
         {"Can't reset device...", "GFX_ERR_OUT_OF_VIDEO_MEMORY", "log():reload start", "log():reload finish",
          "Called exit from script"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case runs a game to its end and counts log lines, so it gets a fixture and a log of
        // its own.
        test::GameCoreFixture own;
        // The capture by reference holds because `own` lives inside the loop's body and is gone
        // before `c` is.
        own.prepareGfx = [&c](NullSystem& system, bool window) {
            if (window && c.resetFails)
                system.script().failNext("reset", GFX_ERR_OUT_OF_VIDEO_MEMORY);
        };
        // The script never sets `switch_mode` itself. In games without this prelude it is nil, and
        // enter() skips the switch.
        own.folder.script("main.lua", std::string("switch_mode = true\n") + DRAWING_GAME);
        own.folder.gameIni("[debug]\nenable_script_log_msg = yes\n[video]\nwindowMode = YES\n");
        ASSERT_TRUE(own.folder.build());
        EXPECT_EQ(own.make().run(), PROCESS_EXIT_GAME_ENDED);
        EXPECT_TRUE(test::inOrder(own.logTexts(), c.lines));
        // One switch makes one reload; a second line would mean that the reload was started again.
        EXPECT_EQ(own.countLogged("log():reload finish"), 1);
    }
}

// An options screen's edit that needs a new display mode: apply writes
// setup.ini and answers false, the script re-creates the window, and the
// device and the window come back in the new size.
TEST_F(GameDevice, TheOptionsApplyANewResolutionAndTheWindowComesBackInIt)
{
    // The script looks the resolution up by its name, as its index depends on the adapter's list.
    // Indices run from 1 to VResCount(). A false from apply() is the sign to re-create the window.
    const std::string options = R"(
function options()
    setup:init()
    setup:setVGamma(60)
    for i = 1, setup:VResCount() do
        if setup:VResName(i) == "800x600" then setup:setVResIndex(i) end
    end
    setup:setGDetails(2)
    local applied = setup:apply()
    log("applied " .. tostring(applied))
    if not applied then game:recreateWindow() end
end
)";
    std::string script = DRAWING_GAME;
    // Puts the call into enter() after the scene is loaded and before the `switch_mode` test. The
    // searched text has to match the script exactly, indentation included: when find() fails,
    // replace() throws std::out_of_range.
    script.replace(script.find("    if switch_mode"), 0, "    options()\n");
    game.folder.script("main.lua", options + script);
    game.folder.gameIni("[debug]\nenable_script_log_msg = yes\n[video]\nwindowMode = YES\n");
    ASSERT_TRUE(game.folder.build());
    EXPECT_EQ(game.make().run(), PROCESS_EXIT_GAME_ENDED);
    EXPECT_TRUE(inOrder({"Screen [22][75](1)+[0] (AA [0][0]) 1920x1080, 0 Hz, 32bit, Window mode",
                         "log():applied false", "Screen [22][75](1)+[0] (AA [0][0]) 800x600, 0 Hz, 32bit, Window mode",
                         "log():reload start", "log():reload finish", "Called exit from script"}));
    // The file is read back from disk into a fresh object, so the check covers what was written
    // and not what the game holds in memory.
    IniConfig written;
    ASSERT_GT(written.readFile(game.core->paths().get(PATH_SETUP_INI), false), 0);
    // The file keeps converted values: the script's gamma 60 is stored as 0.10, and its details 2
    // as "normal".
    const std::pair<const char*, const char*> values[] = {
        {"res_width", "800"}, {"res_height", "600"}, {"gamma", "0.10"}, {"details", "normal"}};
    for (const auto& [key, value] : values)
        EXPECT_EQ(written.category("video").variable(key).value(), value) << key;
    EXPECT_EQ(written.category("video").findVariable("windowMode"), nullptr) << "locked in game.ini";
    const auto& calls = game.windows->calls;
    // The new window is centred on the 1920x1080 desktop: (1920 - 800) / 2 = 560 and (1080 - 600)
    // / 2 = 240.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "place 560,240 800x600"), calls.end());
}

TEST_F(GameDevice, TheWindowShowsThePointerOnlyWhenTheGameDrawsNoCursorOfItsOwn)
{
    struct Case {
        const char* ini;
        bool shownWhileActive;
    };
    const Case cases[] = {{"", false}, {"[settings]\ncustom_cursor = 0\n", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        test::GameCoreFixture own;
        ImageBuffer pointer = pointerPicture(16);
        // The picture has to exist before initSystem(), which looks for it and logs its path.
        ASSERT_TRUE(writePngFile(pointer, own.folder.gameFolder() + "/cursor/pointer.png"));
        own.folder.script("main.lua", DRAWING_GAME);
        own.folder.gameIni(std::string("[video]\nwindowMode = YES\n") + c.ini);
        ASSERT_TRUE(own.folder.build());
        own.make();
        // The game is initialised but not run, so its device and window stay at hand for the
        // checks below.
        ASSERT_TRUE(own.core->initSystem());
        EXPECT_TRUE(own.logged("Cursor path: [" + own.folder.gameFolder() + "/cursor/pointer.png]"));
        EXPECT_FALSE(own.logged("VideoDevice.UpdateMouseSurf CreateMouseSurf"));
        // The cast relies on the fixture's null graphics layer, whose devices are NullDevice
        // objects.
        const auto* device = static_cast<const NullDevice*>(own.core->video().device().gfxDevice());
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(device->cursorVisible(), c.shownWhileActive);
        // Only the first case changes here, from hidden to shown. In the second the pointer was
        // already visible and has to stay so.
        own.core->mainWindow().handle(WindowEvent::of(WindowEventType::DEACTIVATED));
        EXPECT_TRUE(device->cursorVisible()) << "an inactive window shows the pointer";
    }
}

} // namespace
} // namespace kv
