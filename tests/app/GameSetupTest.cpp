// The user's setup records: their defaults, what applying answers and writes,
// the previews, the sensitivities' way into the input core and back, and
// setup.ini read back into the same records.
#include "app/GameSetupFixture.h"

#include "core/debug/StandInTrace.h"
#include "render/device/GammaRamp.h"

#include <functional>
#include <gtest/gtest.h>

namespace kv {
namespace {

using test::GameSetupFixture;

// Checks how the pair of setup records, edited and applied, moves between settings, cores and
// setup.ini. Loading fills both records and the cores; apply makes the edit the applied record and
// writes the file, preview shows the edit while the safe video settings keep the applied
// brightness, and cancel returns to the applied record. A display or renderer change is accepted
// by apply but not yet in force in the video core. Table cases each build their own fixture, so no
// core carries state from one case to the next.
TEST(GameSetup, GameDefaultsComeFromSetupDefaultsOrTheirOwn)
{
    struct Case {
        const char* gameIni;
        float mouse;
        float camera;
        uint8_t subtitles;
        uint8_t autorun;
        float music;
        float effect;
    };
    // The second case fixes what the reader accepts: "no" and "off" both give 0, and a decimal
    // comma works, so 0,25 is 0.25. The effect key is spelled def_volume_efect. Camera sense is
    // not given and keeps its own default of 50.
    const Case cases[] = {
        {"", 50.0f, 50.0f, 1, 1, 0.4f, 0.6f},
        {"[setup-defaults]\nmouse_sense = 30\nshow_subtitles = no\nautorun = off\n"
         "def_volume_music = 0,25\ndef_volume_efect = 0.9\n",
         30.0f, 50.0f, 0, 0, 0.25f, 0.9f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gameIni);
        GameSetupFixture fixture;
        fixture.load(std::string("[video]\nwindowMode = YES\n") + c.gameIni);
        const GameSetup& applied = fixture.applied();
        EXPECT_EQ(applied.mouseSense, c.mouse);
        EXPECT_EQ(applied.cameraSense, c.camera);
        EXPECT_EQ(applied.subtitles, c.subtitles);
        EXPECT_EQ(applied.autorun, c.autorun);
        EXPECT_EQ(applied.invertCamera, 0);
        EXPECT_EQ(applied.crosshairTransparency, 1.0f);
        EXPECT_EQ(applied.crosshairSize, 0.5f);
        EXPECT_EQ(applied.sound.pairs[SOUND_VOLUME_MUSIC].userVolume, c.music);
        EXPECT_EQ(applied.sound.pairs[SOUND_VOLUME_EFFECT].userVolume, c.effect);
        EXPECT_EQ(applied.sound.pairs[SOUND_VOLUME_MASTER].userVolume, 0.8f);
        // Holds in the second case too, where the effect default is 0.9, so the ambient volume
        // does not follow the effect volume.
        EXPECT_EQ(applied.sound.pairs[SOUND_VOLUME_AMBIENT_LOOP].userVolume, 0.6f) << "the ambient default";
        EXPECT_EQ(fixture.edited(), applied);
        EXPECT_EQ(fixture.video.currentSettings(), applied.video) << "copied straight into the video core";
        EXPECT_EQ(fixture.game.sound.volumes(), applied.sound);
    }
}

TEST(GameSetup, ApplyAnswersWhetherTheDisplayOrTheRendererMustBeRebuilt)
{
    using Edit = std::function<void(VideoSettings&)>;
    struct Case {
        const char* what;
        Edit before;
        Edit after;
        bool result;
        int32_t flags;
    };
    const Edit none = [](VideoSettings&) {};
    // Result and flags go together: true with no flags, false when something must be rebuilt. A
    // new display mode also brings the renderer flag, while nmap and bloom need the renderer
    // alone. For details the step matters, not just the field: 1 to 2 is free, 2 to 0 rebuilds
    // both.
    const Case cases[] = {
        {"gamma", none, [](VideoSettings& v) { v.gamma = 0.25f; }, true, 0},
        {"texture", none, [](VideoSettings& v) { v.texture = 2; }, true, 0},
        {"frequency", none, [](VideoSettings& v) { v.frequency = 3; }, true, 0},
        {"sprite", none, [](VideoSettings& v) { v.sprite = 0; }, true, 0},
        {"FOV", none, [](VideoSettings& v) { v.FOV = 80; }, true, 0},
        {"monitor mode", none, [](VideoSettings& v) { v.monitorMode = 2; }, true, 0},
        {"details 1 to 2", [](VideoSettings& v) { v.details = 1; }, [](VideoSettings& v) { v.details = 2; }, true, 0},
        {"details 2 to 0", [](VideoSettings& v) { v.details = 2; }, [](VideoSettings& v) { v.details = 0; }, false,
         VIDEO_SETUP_DISPLAY_MODE | VIDEO_SETUP_RENDERER},
        {"nmap", none, [](VideoSettings& v) { v.nmap = 2; }, false, VIDEO_SETUP_RENDERER},
        {"bloom", none, [](VideoSettings& v) { v.pp_bloom = 1 - v.pp_bloom; }, false, VIDEO_SETUP_RENDERER},
        {"resolution", none, [](VideoSettings& v) { v.res_width = 800; }, false,
         VIDEO_SETUP_DISPLAY_MODE | VIDEO_SETUP_RENDERER},
        {"window mode", none, [](VideoSettings& v) { v.windowMode = 0; }, false,
         VIDEO_SETUP_DISPLAY_MODE | VIDEO_SETUP_RENDERER},
        {"vSync", none, [](VideoSettings& v) { v.vSync = 4; }, false, VIDEO_SETUP_DISPLAY_MODE | VIDEO_SETUP_RENDERER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameSetupFixture fixture;
        fixture.load();
        // The starting value goes into the applied record and is then copied to the edited one.
        // The two differ only by the edit under test, so the flags can come from nothing else.
        c.before(fixture.applied().video);
        fixture.edited() = fixture.applied();
        c.after(fixture.edited().video);
        // Kept as a copy because apply writes its flags into the edited record.
        const GameSetup edited = fixture.edited();
        EXPECT_EQ(GameSetup::apply(fixture.pair(), fixture.parts()), c.result);
        EXPECT_EQ(fixture.edited().flags, c.flags);
        EXPECT_EQ(fixture.applied().video, edited.video) << "the edit is the applied record now";
        // When apply answers false, the applied record already holds the edit but the video core
        // still runs on the former settings. Code that reads the two in between must expect them
        // to differ.
        EXPECT_EQ(fixture.video.currentSettings() == edited.video, c.result)
            << "only an edit that needs no rebuild is in force at once";
    }
}

// Without a new display mode the edit is in force at once: the filters the
// device samples with follow the texture level that apply accepted.
TEST(GameSetup, ATextureLevelAppliedWithoutRebuildReachesTheDevice)
{
    GameSetupFixture fixture;
    fixture.load();
    // The checks rest on starting at level 1, which samples with half the device's maximum
    // anisotropy; level 2 takes all of it. With a maximum of 16 that would be 8, then 16.
    ASSERT_EQ(fixture.applied().video.texture, 1);
    EXPECT_EQ(fixture.device().anisotropy(), fixture.device().maxAnisotropy() / 2);
    fixture.edited().video.texture = 2;
    EXPECT_TRUE(GameSetup::apply(fixture.pair(), fixture.parts()));
    EXPECT_EQ(fixture.device().anisotropy(), fixture.device().maxAnisotropy());
}

TEST(GameSetup, PreviewVariantsShowTheEditAndReachOneCoreEach)
{
    struct Case {
        GameSetupPreview variant;
        std::vector<std::string> calls;
        int64_t volumeUpdates;
    };
    // The variants differ in only two effects below: the sound one updates the playing sounds
    // once, and the input one moves the sensitivity. No variant leaves a traced call.
    const Case cases[] = {
        {GAME_SETUP_PREVIEW_PLAIN, {}, 0},
        {GAME_SETUP_PREVIEW_SOUND, {}, 1},
        {GAME_SETUP_PREVIEW_INPUT, {}, 0},
        {GAME_SETUP_PREVIEW_FILTERS, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variant);
        GameSetupFixture fixture;
        fixture.load();
        // Brightness, volume and sensitivity are all edited in every case, so a variant that
        // reached a core it should leave alone would show.
        fixture.edited().video.gamma = 0.3f;
        fixture.edited().sound.pairs[SOUND_VOLUME_VOICE].userVolume = 0.2f;
        fixture.edited().mouseSense = 100.0f;
        // Opened after loading, so the trace holds only what the preview calls.
        StandInTraceScope trace;
        const int64_t updates = fixture.game.sound.volumeUpdates();
        EXPECT_TRUE(GameSetup::preview(fixture.pair(), fixture.parts(), c.variant));
        EXPECT_EQ(trace.calls(), c.calls);
        EXPECT_EQ(fixture.game.sound.volumeUpdates(), updates + c.volumeUpdates);
        EXPECT_EQ(fixture.device().gammaRamp(), gammaRampFor(0.3f)) << "the edited brightness shows";
        EXPECT_EQ(fixture.video.settings(VideoCore::SAFE_SETTINGS).gamma, fixture.applied().video.gamma);
        // The sound core's volume record takes the edit in every variant; only the count of
        // updates sets the sound variant apart.
        EXPECT_EQ(fixture.game.sound.volumes().pairs[SOUND_VOLUME_VOICE].userVolume, 0.2f);
        // Mouse sense 100 becomes 1.5 for the input variant. The others leave the 0.8 that the
        // default of 50 gave at loading.
        EXPECT_NEAR(fixture.game.input.virtualDevices().setup().mouseSensitivity[0],
                    c.variant == GAME_SETUP_PREVIEW_INPUT ? 1.5f : 0.8f, 1e-6f);
    }
}

TEST(GameSetup, SensitivitiesReachTheInputCoreAndComeBack)
{
    struct Case {
        float mouse;
        float camera;
        uint8_t invert;
        float mouseValue;
        float cameraValue;
    };
    // Both scales are linear. The mouse value is 0.1 + 1.4 * sense / 100, so 50 gives 0.8; the
    // camera value is 0.05 + 0.4 * sense / 100, so 50 gives 0.25 and 100 gives 0.45.
    const Case cases[] = {
        {50.0f, 50.0f, 0, 0.8f, 0.25f},
        {0.0f, 100.0f, 1, 0.1f, 0.45f},
        {100.0f, 0.0f, 0, 1.5f, 0.05f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mouse);
        GameSetupFixture fixture;
        fixture.load();
        GameSetup& applied = fixture.applied();
        applied.mouseSense = c.mouse;
        applied.cameraSense = c.camera;
        applied.invertCamera = c.invert;
        // Copying directly, without apply, leaves the edited record at its loaded defaults. When
        // it matches the case after init, the values must have come back from the input core.
        applied.copyToEngine(fixture.parts());
        const InputSetup& input = fixture.game.input.virtualDevices().setup();
        EXPECT_NEAR(input.mouseSensitivity[0], c.mouseValue, 1e-6f);
        EXPECT_EQ(input.mouseSensitivity[1], input.mouseSensitivity[0]);
        EXPECT_NEAR(input.cameraSensitivity[1], c.cameraValue, 1e-6f);
        EXPECT_EQ(input.invertCamera, c.invert != 0);

        GameSetup::init(fixture.pair(), fixture.parts());
        // The way back undoes the scaling in floating point, so 50 may return slightly off; hence
        // a wider tolerance than for the forward values.
        EXPECT_NEAR(fixture.edited().mouseSense, c.mouse, 1e-3f);
        EXPECT_NEAR(fixture.edited().cameraSense, c.camera, 1e-3f);
        EXPECT_EQ(fixture.edited().invertCamera, c.invert);
        EXPECT_EQ(fixture.edited(), fixture.applied());
    }
}

TEST(GameSetup, SetupIniHoldsTheUsersSectionsAndReadsBackIntoTheSameRecords)
{
    GameSetupFixture fixture;
    // game.ini's keys are locked: they stay out of setup.ini.
    fixture.load("[video]\nwindowMode = YES\n[camera]\ncrosshair = 4\n");
    GameSetup& edited = fixture.edited();
    edited.video.gamma = 0.25f;
    edited.video.texture = 2;
    edited.sound.pairs[SOUND_VOLUME_MUSIC].userVolume = 0.75f;
    edited.cameraSense = 20.0f;
    edited.invertCamera = 1;
    // Key bindings are not part of the setup records. They are edited in the input core itself,
    // and apply writes them to setup.ini along with the records.
    InputVirtualButtons& buttons = fixture.game.input.virtualDevices().buttons();
    buttons[3].action1 = INPUT_ACTION_NONE;
    buttons[7].action0 = keyCodeFromName("KEY_J");
    ASSERT_TRUE(GameSetup::apply(fixture.pair(), fixture.parts()));

    const std::string text = fixture.setupIni();
    for (const char* section : {"[video]", "[sound]", "[mouse]", "[settings]", "[camera]", "[game]", "[controls]",
                                "[keys]"})
        EXPECT_NE(text.find(std::string(section) + "\r\n"), std::string::npos) << section;
    EXPECT_NE(text.find("[mouse]\r\nsense = 50.00\r\n"), std::string::npos);
    EXPECT_NE(text.find("[settings]\r\ncustom_cursor = 1\r\n"), std::string::npos);
    EXPECT_NE(text.find("jump_0"), std::string::npos);
    EXPECT_EQ(text.find("windowMode"), std::string::npos) << "locked in game.ini";
    // The space after the name keeps longer keys that merely begin with "crosshair" from matching.
    EXPECT_EQ(text.find("crosshair "), std::string::npos) << "locked in game.ini";
    EXPECT_NE(text.find("forward_1           = NONE\r\n"), std::string::npos) << "an unbound slot is written unbound";

    // A second game with its own cores over the same folder, so it reads the setup.ini just
    // written. It needs the same game.ini text, because the locked keys were left out of that
    // file.
    test::SetupGame fresh(fixture.dir.path(), "[video]\nwindowMode = YES\n[camera]\ncrosshair = 4\n");
    // SetupGame has no video core of its own, so the fixture's is lent to it.
    GameSetup::loadSettings(fresh.pair, fresh.parts(fixture.video), true);
    EXPECT_EQ(fresh.pair.applied, fixture.applied());
    EXPECT_EQ(fresh.pair.edited, fixture.applied());
    EXPECT_EQ(fresh.input.virtualDevices().buttons(), buttons) << "the unbound slot stays unbound";
}

TEST(GameSetup, CancelPutsTheAppliedRecordBackAndAppliesIt)
{
    GameSetupFixture fixture;
    fixture.load();
    const GameSetup applied = fixture.applied();
    fixture.edited().video.gamma = 0.5f;
    fixture.edited().mouseSense = 10.0f;
    fixture.edited().sound.pairs[SOUND_VOLUME_MASTER].userVolume = 0.1f;
    // The preview sends the edited brightness and volume to the cores first, so cancel has to undo
    // them there as well as in the record.
    ASSERT_TRUE(GameSetup::preview(fixture.pair(), fixture.parts(), GAME_SETUP_PREVIEW_SOUND));
    EXPECT_TRUE(GameSetup::cancel(fixture.pair(), fixture.parts()));
    EXPECT_EQ(fixture.edited(), applied);
    EXPECT_EQ(fixture.applied(), applied);
    EXPECT_EQ(fixture.device().gammaRamp(), gammaRampFor(applied.video.gamma));
    EXPECT_EQ(fixture.game.sound.volumes(), applied.sound);
    EXPECT_NE(fixture.setupIni().find("[video]"), std::string::npos) << "cancel applies, and so writes";
}

} // namespace
} // namespace kv
