// The script class GameSetup over the user's setup: its registration, the
// 1-based option indices and their checks, the brightness shown at once,
// the resolution list, volumes, sensitivities and the whole-number settings.
#include "app/GameSetupFixture.h"
#include "app/GameSetupScript.h"

#include "core/debug/StandInTrace.h"
#include "core/script/LuaTestState.h"
#include "render/device/GammaRamp.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

using namespace platform;

// Drives the script object `setup` with Lua text and compares its answers with the C++ state
// behind it. Each test first calls load, which fills both setup records and then registers the
// binding over that same pair and those same cores, so eval has an object to ask only afterwards.
// Setters write the edited record; some also reach a core at once, while the sensitivities are
// checked after apply. Refused calls are told apart by their answer: false with a logged line, or
// a Lua error.
struct GameSetupScript : ::testing::Test {
    test::GameSetupFixture fixture;
    test::LuaTestState lua;

    void load(const std::string& gameIni = "[video]\nwindowMode = YES\n", bool fullScreen = false)
    {
        fixture.load(gameIni, fullScreen);
        registerGameSetupScript(lua.L(), fixture.pair(), fixture.parts());
    }
    // The added return makes Lua hand the value back as text, so the tests compare strings: a
    // number is "50", a flag is "true" and a call that returns nothing is "nil".
    std::string eval(const std::string& expression) { return lua.eval("return " + expression); }
    VideoSettings& edited() { return fixture.edited().video; }
};

TEST_F(GameSetupScript, TheClassItsConstantsAndSimpleAnswers)
{
    load();
    // Option getters answer one more than the stored level: texture level 1 after loading is "2"
    // from VAniso.
    const std::pair<const char*, const char*> cases[] = {
        {"setup:classof()", "GameSetup"},
        {"GameSetup.ShadowDisable", "0"},
        {"GameSetup.ShadowEnable", "1"},
        {"GameSetup.ShadowSoft", "2"},
        {"setup:VGamma()", "50"},
        {"setup:maxGDetails()", "2"},
        {"setup:maxVFreq()", "8"},
        {"setup:VDeskSize()", "1920x1080"},
        {"setup:VAniso()", "2"},
        {"setup:VSync()", "false"},
        {"setup:GDetails()", "3"},
        {"setup:getWindowMode()", "true"},
        {"setup:subtitles()", "true"},
        {"setup:mouse()", "50"},
        {"setup:getCustomCursor()", "1"},
    };
    for (const auto& [expression, expected] : cases)
        EXPECT_EQ(eval(expression), expected) << expression;
}

TEST_F(GameSetupScript, IndexChecksRefuseAndChangeNothing)
{
    load();
    struct Case {
        const char* call;
        const char* message;
        const char* getter;
    };
    // Index cases sit just outside a range, such as 0 and 5 for setVAA. 0/0 is NaN, for which both
    // "below 0" and "above 100" are false, so a plain pair of comparisons would let it through.
    // -2147483648 is the smallest 32-bit integer, from which the step down to a zero-based index
    // would overflow.
    const Case cases[] = {
        {"setup:setVAA(5)", "Invalid aa index", "setup:VAA()"},
        {"setup:setVAA(0)", "Invalid aa index", "setup:VAA()"},
        {"setup:setVAniso(4)", "Invalid Aniso index", "setup:VAniso()"},
        {"setup:setVFreq(9)", "Invalid vfreq index", "setup:VFreq()"},
        {"setup:setGDetails(0)", "Invalid details index", "setup:GDetails()"},
        {"setup:setGTexture(4)", "Invalid texture quality index", "setup:GTexture()"},
        {"setup:setGNMap(0)", "Invalid nmap quality index", "setup:GNMap()"},
        {"setup:setGWater(4)", "Invalid water quality index", "setup:GWater()"},
        {"setup:setMouse(101)", "Invalid percent range", "setup:mouse()"},
        {"setup:setMouse(0/0)", "Invalid percent range", "setup:mouse()"},
        {"setup:setCamera(-1)", "Invalid percent range", "setup:camera()"},
        {"setup:setVResIndex(0)", "Invalid resolution index: Can't set this device resolution", "setup:VResIndex()"},
        {"setup:setVResIndex(-2147483648)", "Invalid resolution index: Can't set this device resolution",
         "setup:VResIndex()"},
        {"setup:setVGamma(1/0)", "Invalid gamma value", "setup:VGamma()"},
        {"setup:setVolume(6, 70)", "Invalid channel index [6], but range is 0..5", "setup:volume(0)"},
        {"setup:setVolume(0, 0/0)", "Invalid volume value", "setup:volume(0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        const std::string before = eval(c.getter);
        // The whole record is copied, not just the field under test, so a refused call that writes
        // some other field is caught too.
        const GameSetup record = fixture.edited();
        EXPECT_EQ(eval(c.call), "false");
        EXPECT_EQ(fixture.lastLine(), c.message);
        EXPECT_EQ(fixture.edited(), record);
        EXPECT_EQ(eval(c.getter), before);
    }
}

TEST_F(GameSetupScript, OptionsAreSeenOneBased)
{
    load();
    // Script names and fields do not always match: VAniso is stored in texture, and GTexture in
    // quality. The member pointers let one loop check each pair, where a script's 2 must be stored
    // as 1 and read back as 2.
    const std::pair<const char*, int32_t VideoSettings::*> cases[] = {
        {"VAA", &VideoSettings::aa},          {"VAniso", &VideoSettings::texture},
        {"VFreq", &VideoSettings::frequency}, {"GDetails", &VideoSettings::details},
        {"GTexture", &VideoSettings::quality}, {"GNMap", &VideoSettings::nmap},
        {"GWater", &VideoSettings::water},
    };
    for (const auto& [name, field] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(eval(std::string("setup:set") + name + "(2)"), "true");
        EXPECT_EQ(edited().*field, 1);
        EXPECT_EQ(eval(std::string("setup:") + name + "()"), "2");
    }
    EXPECT_EQ(eval("setup:setVDepth(false)"), "true");
    EXPECT_EQ(edited().bits, 0);
    // The getter is registered as VDeph, without the t of setVDepth, and scripts have to use that
    // spelling.
    EXPECT_EQ(eval("setup:VDeph()"), "false");
    EXPECT_EQ(eval("setup:setVSync(true)"), "true");
    // Switching vSync on stores 2, not 1. Shadows below are not shifted either: the constant
    // ShadowSoft is 2 and is stored as 2.
    EXPECT_EQ(edited().vSync, 2);
    EXPECT_EQ(eval("setup:setGShadows(GameSetup.ShadowSoft)"), "true");
    EXPECT_EQ(edited().shadows, 2);
}

TEST_F(GameSetupScript, TheBrightnessIsShownAtOnceAndReachesTheScreenAtTheNextScene)
{
    load("", true);
    EXPECT_EQ(eval("setup:VGamma()"), "50");
    // Emptying the log here makes the later count cover only calls that follow, without those from
    // making the device.
    fixture.system->log().clear();
    EXPECT_EQ(eval("setup:setVGamma(100)"), "true");
    EXPECT_EQ(edited().gamma, 0.5f);
    EXPECT_EQ(fixture.device().gammaRamp(), gammaRampFor(0.5f)) << "the ramp is made again at once";
    EXPECT_EQ(fixture.callCount("setGammaRamp"), 0);
    // The setter only replaces the ramp the device keeps. Beginning a scene passes it on to the
    // graphics layer, so the count is still 0 just before this step.
    ASSERT_TRUE(fixture.device().beginScene());
    EXPECT_EQ(fixture.nullDevice()->gammaRamp(0), gammaRampFor(0.5f));
    EXPECT_EQ(eval("setup:VGamma()"), "100");
}

TEST_F(GameSetupScript, ResolutionsAreNamedFromOne)
{
    // The modes must be in place before load makes the device. They are given largest first, yet
    // index 1 is 1024x768, so a script's index does not follow the adapter's order.
    fixture.adapters[0].modes = {{1280, 1024, 60, GFX_FORMAT_X8R8G8B8}, {1024, 768, 60, GFX_FORMAT_X8R8G8B8}};
    fixture.adapters[0].desktop = fixture.adapters[0].modes[0];
    load("[game]\nuseDesktopResolution = no\n[video]\nwindowMode = YES\n");
    EXPECT_EQ(eval("setup:VResCount()"), "2");
    // With two modes, 0 and 3 are the nearest indices outside the list. The getter answers a fixed
    // text for them and raises no error.
    EXPECT_EQ(eval("setup:VResName(0)"), "INVALID_INDEX");
    EXPECT_EQ(eval("setup:VResName(3)"), "INVALID_INDEX");
    EXPECT_EQ(eval("setup:VResName(1)"), "1024x768");
    EXPECT_EQ(fixture.lastLine(), "resolution 1 = 1024x768");
    EXPECT_EQ(eval("setup:VResIndex()"), "1");
    EXPECT_EQ(eval("setup:setVResIndex(2)"), "true");
    EXPECT_EQ(edited().res_width, 1280);
    EXPECT_EQ(edited().res_height, 1024);
    EXPECT_EQ(eval("setup:VResIndex()"), "2");
}

TEST_F(GameSetupScript, TheFieldOfViewIsTheNormalOneOrTheWideOne)
{
    load();
    // Only exactly 73 counts as choice 1; every other value here, even 0, is answered as 2.
    // Reading and writing back can therefore change the value: 90 reads as 2, and setting 2 stores
    // 80.
    const std::pair<int32_t, const char*> answers[] = {{73, "1"}, {80, "2"}, {90, "2"}, {0, "2"}};
    for (const auto& [fov, answer] : answers) {
        edited().FOV = fov;
        EXPECT_EQ(eval("setup:getDefaultFov()"), answer) << fov;
    }
    // A choice other than 1 means the wide view, so 7 is accepted and stores 80, unlike the option
    // indices, which are refused when out of range.
    const std::pair<const char*, int32_t> choices[] = {{"1", 73}, {"2", 80}, {"7", 80}};
    for (const auto& [choice, fov] : choices) {
        EXPECT_EQ(eval(std::string("setup:setDefaultFov(") + choice + ")"), "true");
        EXPECT_EQ(edited().FOV, fov) << choice;
    }
}

TEST_F(GameSetupScript, VolumesArePercentagesAndAChangeIsHeardAtOnce)
{
    load();
    // The count is taken after loading so that the checks measure only what the setters add.
    const int64_t updates = fixture.game.sound.volumeUpdates();
    EXPECT_EQ(eval("setup:setVolume(0, 70)"), "true");
    EXPECT_FLOAT_EQ(fixture.edited().sound.pairs[SOUND_VOLUME_MASTER].userVolume, 0.7f);
    EXPECT_FLOAT_EQ(fixture.game.sound.volumes().pairs[SOUND_VOLUME_MASTER].userVolume, 0.7f);
    EXPECT_EQ(fixture.game.sound.volumeUpdates(), updates + 1) << "the sounds take the new volume";
    // 70.4 percent is 0.704, only 0.004 away from the 0.7 in force. The call still answers true,
    // but the playing sounds are not updated again.
    EXPECT_EQ(eval("setup:setVolume(0, 70.4)"), "true");
    EXPECT_EQ(fixture.game.sound.volumeUpdates(), updates + 1) << "too small a change to preview";
    EXPECT_EQ(eval("setup:setVolume(5, 25)"), "true");
    EXPECT_FLOAT_EQ(fixture.edited().sound.pairs[SOUND_VOLUME_MUSIC].userVolume, 0.25f);
    EXPECT_EQ(eval("setup:volume(5)"), "25");
    EXPECT_EQ(eval("setup:volume(2)"), "70") << "voice's default";
    // Reading an unknown channel answers 0 and logs a line, so a script cannot tell it from a
    // silent channel by the number alone.
    EXPECT_EQ(eval("setup:volume(7)"), "0");
    EXPECT_EQ(fixture.lastLine(), "Invalid sound channel index 7");
}

TEST_F(GameSetupScript, SensitivitiesAreAppliedThroughTheInputCore)
{
    load();
    EXPECT_EQ(eval("setup:setMouse(100)"), "true");
    EXPECT_EQ(eval("setup:setCamera(0)"), "true");
    EXPECT_EQ(eval("setup:setInvertCamera(true)"), "true");
    EXPECT_EQ(eval("setup:apply()"), "true");
    const InputSetup& input = fixture.game.input.virtualDevices().setup();
    // The percentages map to the ends of two separate ranges: 100 gives the mouse its highest
    // value, 1.5, and 0 gives the camera its lowest, 0.05.
    EXPECT_NEAR(input.mouseSensitivity[0], 1.5f, 1e-6f);
    EXPECT_NEAR(input.cameraSensitivity[0], 0.05f, 1e-6f);
    EXPECT_TRUE(input.invertCamera);
}

// The cursor and the crosshair's alpha are whole numbers: the binding cuts a
// script's number and refuses one that has no integer value.
TEST_F(GameSetupScript, WholeNumberSettingsCutNumbersAndRefuseOthers)
{
    load();
    EXPECT_EQ(eval("setup:setCustomCursor(3.9)"), "true");
    EXPECT_EQ(fixture.game.customCursor, 3);
    EXPECT_EQ(fixture.game.inputs.opens, 1) << "the devices were opened again";
    // Cutting goes towards zero: -2.5 becomes -2, where rounding down would give -3.
    EXPECT_EQ(eval("setup:setCrosshairTransparency(-2.5)"), "true");
    EXPECT_EQ(fixture.edited().crosshairTransparency, -2.0f);
    // Written directly, the record can hold a fraction, but the getter cuts as well, so 0.75 is
    // answered as 0.
    fixture.edited().crosshairTransparency = 0.75f;
    EXPECT_EQ(eval("setup:crosshairTransparency()"), "0");
    // NaN has no integer value, and 1e12 lies far beyond the 32-bit limit of 2147483647. These
    // raise a Lua error instead of answering false, and both stored values stay as they were.
    for (const char* number : {"0/0", "1e12", "-1e12"}) {
        SCOPED_TRACE(number);
        EXPECT_NE(eval(std::string("setup:setCustomCursor(") + number + ")").find("error: "), std::string::npos);
        EXPECT_NE(eval(std::string("setup:setCrosshairTransparency(") + number + ")").find("error: "),
                  std::string::npos);
    }
    EXPECT_EQ(fixture.game.customCursor, 3);
    EXPECT_EQ(fixture.edited().crosshairTransparency, 0.75f);
}

TEST_F(GameSetupScript, DefaultGroupsResetOnlyTheirOwnSettings)
{
    load("[setup-defaults]\ndef_forward_btn1 = KEY_Q\n[video]\nwindowMode = YES\n");
    InputVirtualButtons& buttons = fixture.game.input.virtualDevices().buttons();
    // This is a copy, so it keeps the default binding while the button itself is changed below.
    const InputVirtualButtonValue forward = buttons[3];
    EXPECT_EQ(forward.action1, keyCodeFromName("KEY_Q"));
    // One setting from each group is spoiled before any reset. Each call may then restore its own,
    // while the checks in between show that settings of later groups are still spoiled.
    buttons[3].action0 = INPUT_ACTION_NONE;
    fixture.edited().mouseSense = 5.0f;
    fixture.edited().video.texture = 0;
    fixture.edited().sound.pairs[SOUND_VOLUME_VOICE].userVolume = 0.0f;

    EXPECT_EQ(eval("setup:default_keys()"), "nil");
    EXPECT_EQ(buttons[3], forward);
    EXPECT_EQ(fixture.edited().mouseSense, 5.0f);
    EXPECT_EQ(eval("setup:default_game()"), "nil");
    EXPECT_EQ(fixture.edited().mouseSense, 50.0f);
    EXPECT_EQ(fixture.edited().video.texture, 0);
    EXPECT_EQ(eval("setup:default_video()"), "nil");
    EXPECT_EQ(fixture.edited().video.texture, 1);
    EXPECT_EQ(eval("setup:default_sound()"), "nil");
    EXPECT_EQ(fixture.edited().sound.pairs[SOUND_VOLUME_VOICE].userVolume, 0.7f);
}

} // namespace
} // namespace kv
