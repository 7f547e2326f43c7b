/*
 * Tests the video core around the device: what start() learns about the machine, how the settings
 * records are filled, and the lookups that later choose a resolution, defaults and
 * post-processing. VideoFixture holds the machine facts, the adapters and the core, so a test
 * changes facts or adapters first and then calls start() or startAndInitialize(). Two settings
 * records exist, the safe one and the user's, and an index selects the current one. Results are
 * read back from the core, from a caller's VideoSettings or from the log.
 */
#include "render/device/VideoCore.h"

#include "render/device/VideoFixture.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

using namespace platform;

TEST(VideoCore, StartLogsTheProcessorsAndTheDesktop)
{
    struct Case {
        ProcessorArchitecture architecture;
        int32_t count;
        // Empty when the desktop mode cannot be read. That is not fatal: frequency and width stay
        // 0, a line is logged, and the state still becomes DEVICE_STATE_CREATE.
        std::optional<GfxDisplayMode> desktop;
        std::vector<std::string> lines;
        int32_t frequency;
    };
    const GfxDisplayMode desktop{1600, 900, 75, GFX_FORMAT_X8R8G8B8};
    const Case cases[] = {
        {PROCESSOR_ARCHITECTURE_AMD64, 8, desktop, {"Detected 8 AMD64 CPU(s)", "Detected desktop frequency 75Hz"}, 75},
        {PROCESSOR_ARCHITECTURE_INTEL, 1, desktop, {"Detected 1 Intel CPU(s)", "Detected desktop frequency 75Hz"}, 75},
        {PROCESSOR_ARCHITECTURE_UNKNOWN, 2, std::nullopt,
         {"2 Processor(s) architecture unknown", "Can't get current desktop settings"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines.front());
        test::VideoFixture fixture;
        fixture.facts.processorArchitecture = c.architecture;
        fixture.facts.processorCount = c.count;
        fixture.facts.desktop = c.desktop;
        fixture.start();
        // The whole log is compared, so an additional line at start-up fails the test just as a
        // missing one does.
        EXPECT_EQ(fixture.lines(), c.lines);
        EXPECT_EQ(fixture.video.desktopFrequency(), c.frequency);
        EXPECT_EQ(fixture.video.desktopWidth(), c.desktop ? 1600 : 0);
        EXPECT_EQ(fixture.video.deviceState(), DEVICE_STATE_CREATE);
    }
}

TEST(VideoCore, AMissingGraphicsLayerFailsTheDeviceAndTheSearch)
{
    test::VideoFixture fixture;
    // Calls the core directly and not through the fixture's start(), in order to pass a factory
    // that returns an empty pointer.
    fixture.video.start(fixture.facts, [] { return std::unique_ptr<GfxSystem>(); });
    EXPECT_EQ(fixture.lastLine(), "DirectX9 not present on this PC");
    EXPECT_EQ(fixture.video.deviceState(), DEVICE_STATE_FAILED);
    EXPECT_FALSE(fixture.video.initialize());
    // initialize() may be called after a failed start. The enumeration then logs its refusal of a
    // null system first, and the core adds its own line after it.
    EXPECT_TRUE(fixture.loggedInOrder({"Can't initialize DirectX9", "Can't enumerate video adapter modes"}));
}

TEST(VideoCore, StartSetsUpTheSafeRecordAndTheUsersRecord)
{
    test::VideoFixture fixture;
    fixture.facts.screenWidth = 1366;
    fixture.facts.screenHeight = 768;
    // Written before start() to show that start() resets the user's record: the comparison with a
    // default VideoSettings below would fail if this value survived.
    fixture.video.currentSettings().details = 0;
    fixture.start();
    EXPECT_EQ(fixture.video.currentSettingsIndex(), VideoCore::USER_SETTINGS);
    EXPECT_EQ(fixture.video.currentSettings(), VideoSettings{});
    // The safe record differs from the defaults in four fields: the size, which comes from the
    // screen facts, texture 0 and vSync 1.
    VideoSettings safe;
    safe.res_width = 1366;
    safe.res_height = 768;
    safe.texture = 0;
    safe.vSync = 1;
    EXPECT_EQ(fixture.video.settings(VideoCore::SAFE_SETTINGS), safe);
    fixture.video.setCurrentSettingsIndex(VideoCore::SAFE_SETTINGS);
    // Compares addresses, not contents. currentSettings() must refer to the stored record itself,
    // because callers change settings by writing through it.
    EXPECT_EQ(&fixture.video.currentSettings(), &fixture.video.settings(VideoCore::SAFE_SETTINGS));
}

// The description string of the adapter decides the values; the ini text is empty and adds
// nothing. Details go from 2 down to 0 with the hardware class, while nmap and quality can be
// lowered separately, as the third row shows with details 1 but both of these 0.
TEST(VideoCore, HardwareClassDefaultsFollowTheAdapter)
{
    struct Case {
        const char* description;
        int32_t details;
        int32_t nmap;
        int32_t quality;
        int32_t water;
        int32_t vSync;
    };
    const Case cases[] = {
        {"Null display adapter", 2, 1, 1, 2, 1},
        {"ATI Radeon 9600", 1, 1, 1, 1, 1},
        // Medium class and short of memory by its name.
        {"NVIDIA GeForce 6150", 1, 0, 0, 1, 1},
        {"NVIDIA GeForce FX 5200", 0, 0, 0, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        test::VideoFixture fixture;
        // Replaces the whole adapter list, and has to do so before the start, when the adapters
        // are handed to the core.
        fixture.adapters = {test::adapterNamed(c.description)};
        ASSERT_TRUE(fixture.startAndInitialize());
        VideoSettings settings;
        // Gamma and window mode start with values other than their defaults, so that the checks
        // for 0 below prove that they were overwritten.
        settings.gamma = 0.5f;
        settings.windowMode = 1;
        fixture.video.getIniDefaults(test::iniFrom(""), settings);
        EXPECT_TRUE(fixture.logged("Get video INI defaults"));
        EXPECT_EQ(settings.details, c.details);
        EXPECT_EQ(settings.nmap, c.nmap);
        EXPECT_EQ(settings.quality, c.quality);
        EXPECT_EQ(settings.water, c.water);
        EXPECT_EQ(settings.vSync, c.vSync);
        // From here on the expected values are the same for every hardware class.
        EXPECT_EQ(settings.sprite, 2);
        EXPECT_EQ(settings.gamma, 0.0f);
        EXPECT_EQ(settings.windowMode, 0);
        EXPECT_EQ(settings.res_width, 1920) << "the desktop's size";
    }
}

// The import either changes size and field of view together, logs two lines and returns true, or
// leaves the settings alone, logs nothing and returns false. The untouched cases keep the default
// 1024x768 and the 55 set below.
TEST(VideoCore, TheDesktopImportTakesTheDesktopsSizeAndAFieldOfViewForItsAspect)
{
    struct Case {
        const char* what;
        std::optional<GfxDisplayMode> desktop;
        const char* ini;
        int32_t width;
        int32_t height;
        int32_t fov;
        std::vector<std::string> lines;
    };
    const GfxDisplayMode wide{1280, 800, 60, GFX_FORMAT_X8R8G8B8};
    const GfxDisplayMode square{1280, 1024, 60, GFX_FORMAT_X8R8G8B8};
    const Case cases[] = {
        {"16:10", wide, "", 1280, 800, 80, {"Import desktop resolution 1280x800", "FOV = 80"}},
        {"5:4", square, "", 1280, 1024, 73, {"Import desktop resolution 1280x1024", "FOV = 73"}},
        {"the game says no", wide, "[game]\nuseDesktopResolution = no\n", 1024, 768, 55, {}},
        // Without a desktop there is no size to take, rather than none at all.
        {"no desktop", std::nullopt, "", 1024, 768, 55, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::VideoFixture fixture;
        fixture.facts.desktop = c.desktop;
        fixture.facts.screenWidth = c.desktop ? c.desktop->width : 0;
        fixture.facts.screenHeight = c.desktop ? c.desktop->height : 0;
        fixture.start();
        // start() has already logged lines of its own. Remembering their number lets the
        // comparison at the end look at the import's lines alone.
        const int32_t startLines = fixture.log->recordCount();
        VideoSettings settings;
        settings.FOV = 55;
        EXPECT_EQ(fixture.video.importDesktopResolution(test::iniFrom(c.ini), settings), !c.lines.empty());
        EXPECT_EQ(settings.res_width, c.width);
        EXPECT_EQ(settings.res_height, c.height);
        EXPECT_EQ(settings.FOV, c.fov);
        const std::vector<std::string> lines = fixture.lines();
        EXPECT_EQ(std::vector<std::string>(lines.begin() + startLines, lines.end()), c.lines);
    }
}

TEST(VideoCore, ResolutionsAreChosenByIndexOrFoundBySize)
{
    test::VideoFixture fixture;
    ASSERT_TRUE(fixture.startAndInitialize());
    const IniConfig config = test::iniFrom("");
    VideoSettings settings;
    // An adapter number other than 0, so that the later check for 0 shows that a successful
    // selection writes the adapter as well as the size.
    settings.adapter = 3;
    EXPECT_FALSE(fixture.video.selectResolution(-1, settings));
    EXPECT_EQ(fixture.lastLine(), "Invalid resolution index: Can't set this device resolution");
    // The first index past the end, which has to be refused just like -1.
    EXPECT_FALSE(fixture.video.selectResolution(5, settings)) << "five resolutions: 0 to 4";
    EXPECT_TRUE(fixture.video.selectResolution(1, settings));
    EXPECT_EQ(settings.res_width, 800);
    EXPECT_EQ(settings.res_height, 600);
    EXPECT_EQ(settings.adapter, 0);

    // The size chosen by index 1 is found again at index 1, so the two calls agree on one
    // numbering.
    EXPECT_EQ(fixture.video.findResolutionIndex(config, settings), 1);
    settings.res_width = 1234;
    // The search can change its argument. 1234x600 matches no mode, so the desktop's size is
    // written into the settings and its index is returned; callers must not assume that their size
    // was kept.
    EXPECT_EQ(fixture.video.findResolutionIndex(config, settings), 4) << "the desktop's 1920x1080 instead";
    EXPECT_EQ(settings.res_width, 1920);
}

// All three conditions have to hold: details above 0, at least one of depth and bloom, and no veto
// in the debug section. The last two rows each break one condition while both effects are on.
TEST(VideoCore, PostProcessingNeedsShadersAnEffectAndNoDebugVeto)
{
    struct Case {
        int32_t details;
        int32_t depth;
        int32_t bloom;
        const char* ini;
        bool on;
    };
    const Case cases[] = {
        {2, 0, 1, "", true},
        {1, 1, 0, "", true},
        {2, 0, 0, "", false},
        {0, 1, 1, "", false},
        {2, 1, 1, "[debug]\ndebug_disable_postprocessing = yes\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.details << c.depth << c.bloom << c.ini);
        test::VideoFixture fixture;
        // A reference to the stored record, so the assignments below reach the values that
        // updatePostProcessing() reads. This works without start(), which would reset them.
        VideoSettings& settings = fixture.video.currentSettings();
        settings.details = c.details;
        settings.pp_depth = c.depth;
        settings.pp_bloom = c.bloom;
        fixture.video.updatePostProcessing(test::iniFrom(c.ini));
        EXPECT_EQ(fixture.video.postProcessing(), c.on);
    }
}

} // namespace
} // namespace kv
