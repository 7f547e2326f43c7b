/*
 * Checks how a video device rates an adapter, measures its memory, searches for a usable device
 * and lists resolutions. Tests of a single calculation build a VideoDevice on a core that was
 * never started. The others script the fixture's adapters and memory query first and then call
 * startAndInitialize, because the search works from what was set before it. Its outcome is read
 * from three places: the device's flags, the core's current settings and the log, whose last line
 * tells how the search ended.
 */
#include "render/device/VideoDevice.h"

#include "render/device/VideoFixture.h"
#include "render/device/VideoMemoryQuery.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

using namespace platform;

constexpr uint64_t MB = uint64_t{1} << 20;

// The class comes from the description text alone, so no adapter is opened here. Class 0 is the
// low end and 2 the high one; names without a known vendor, such as the OpenGL adapter, land in 2.
TEST(VideoDevice, TheAdapterClassFollowsVendorAndModelNumber)
{
    struct Case {
        const char* description;
        int32_t adapterClass;
        bool nameMarkedLowMemory;
    };
    // The same number weighs differently by vendor: 9600 is class 2 on a GeForce and 1 on a
    // Radeon. The low memory mark is separate from the class, since the 6150 carries it in class 1
    // while the class 0 rows do not.
    const Case cases[] = {
        {"NVIDIA GeForce 6150", 1, true},
        {"NVIDIA GeForce 6600", 2, false},
        {"NVIDIA GeForce FX 5200", 0, false},
        {"NVIDIA GeForce 9600 GT", 2, false},
        {"ATI Radeon 9600", 1, false},
        {"ATI Radeon 9200", 0, false},
        {"ATI Radeon X650", 1, false},
        {"ATI Rage 128", 0, false},
        // Five digits are no four-digit model number: 1234 would be class 0.
        {"ATI Radeon HD 12345", 2, false},
        {"NVIDIA Quadro FX", 2, false},
        {"NVIDIA GeForce4 MX", 0, false},
        {"NVIDIA GeForce 256", 0, false},
        {"Intel 82915G Express", 0, false},
        {"Intel G41 Express", 1, false},
        {"Mobile Intel GM45 Express", 1, false},
        {"Matrox G550", 0, false},
        {"SiS 661", 0, false},
        {"OpenGL display adapter", 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        // A new log for each case, or the line left by an earlier low-class name would still be
        // the last text for the next one.
        ScopedLogger log;
        VideoCore core;
        VideoDevice device(core);
        EXPECT_EQ(device.estimateAdapterClass(c.description), c.adapterClass);
        EXPECT_EQ(device.nameMarkedLowMemory(), c.nameMarkedLowMemory);
        EXPECT_EQ(device.lowEnd(), c.adapterClass == 0);
        // Compares two truths: the line must be there for class 0 and must be absent for the other
        // classes.
        EXPECT_EQ(log->lastText() == "The video adapter class is estimated as LOW. Forcing the FIXED PIPELINE.",
                  c.adapterClass == 0);
    }
}

// Devices with their memory, or none when the driver interface is missing.
struct FakeMemoryQuery final : VideoMemoryQuery {
    // Two levels of absence: no vector at all means the driver interface is missing, while an
    // entry without bytes is a device that does not tell its size. The first is measured as -1,
    // the second as 0.
    std::optional<std::vector<VideoMemoryDevice>> answer;
    std::optional<std::vector<VideoMemoryDevice>> devices() const override { return answer; }
};

// A lone device is taken under any name. With several, the name must match and the last match
// wins, so "Card" at 64 and then 128 MB gives 128. Without a match the answer is -1.
TEST(VideoDevice, VideoMemoryIsRoundedUpAndTakenFromTheMatchingDevice)
{
    struct Case {
        const char* what;
        std::optional<std::vector<VideoMemoryDevice>> devices;
        int32_t megabytes;
    };
    // The step grows with the size, and a size is rounded up to the next multiple: 9 MB becomes 16
    // in steps of 8, 40 becomes 64 in steps of 32, and 129 becomes 192 in steps of 64.
    const Case cases[] = {
        {"no driver interface", std::nullopt, -1},
        {"one device, whatever its name", std::vector<VideoMemoryDevice>{{"Other", 250 * MB}}, 256},
        {"one device that would not say", std::vector<VideoMemoryDevice>{{"Other", std::nullopt}}, 0},
        {"up to 16 MB in steps of 8", std::vector<VideoMemoryDevice>{{"", 9 * MB}}, 16},
        {"up to 64 MB in steps of 32", std::vector<VideoMemoryDevice>{{"", 40 * MB}}, 64},
        {"above in steps of 64", std::vector<VideoMemoryDevice>{{"", 129 * MB}}, 192},
        {"the last device of the adapter's name",
         std::vector<VideoMemoryDevice>{{"Card", 64 * MB}, {"Other", 512 * MB}, {"Card", 128 * MB}}, 128},
        {"no device of the adapter's name", std::vector<VideoMemoryDevice>{{"A", 64 * MB}, {"B", 64 * MB}}, -1},
        {"no device at all", std::vector<VideoMemoryDevice>{}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VideoCore core;
        // Declared ahead of the device, which gets its address, so that it is destroyed after it.
        FakeMemoryQuery query;
        query.answer = c.devices;
        VideoDevice device(core, &query);
        EXPECT_EQ(device.queryVideoMemory("Card"), c.megabytes);
    }
    VideoCore core;
    EXPECT_EQ(VideoDevice(core).queryVideoMemory("Card"), -1) << "nothing to measure without a query";
}

// The limit is applied to the rounded size, not to the raw bytes. 120 MB rounds to 128 and is
// short of memory; 129 MB is below 140 as well but rounds to 192 and is not.
TEST(VideoDevice, AdaptersWithUpTo140MegabytesAreShortOfMemory)
{
    struct Case {
        std::optional<uint64_t> bytes;
        bool lowMemory;
    };
    // An adapter of unknown size measures 0 and still must not count as short of memory, although
    // 0 is below the limit.
    const Case cases[] = {{128 * MB, true}, {120 * MB, true}, {256 * MB, false}, {129 * MB, false},
                          {std::nullopt, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.value_or(0) / MB);
        test::VideoFixture fixture;
        FakeMemoryQuery query;
        query.answer = std::vector<VideoMemoryDevice>{{"Null display adapter", c.bytes}};
        // Set before the search, which is where the device settles its lowMemory flag.
        fixture.video.setMemoryQuery(&query);
        ASSERT_TRUE(fixture.startAndInitialize());
        EXPECT_EQ(fixture.video.device().lowMemory(), c.lowMemory);
    }
}

TEST(VideoDevice, ANameMarkedAdapterIsShortOfMemoryWhateverItsMemory)
{
    test::VideoFixture fixture;
    fixture.adapters = {test::adapterNamed("NVIDIA GeForce 6150 LE")};
    FakeMemoryQuery query;
    // 512 MB would be plenty by the measured limit, so a true flag can only come from the name.
    query.answer = std::vector<VideoMemoryDevice>{{"NVIDIA GeForce 6150 LE", 512 * MB}};
    fixture.video.setMemoryQuery(&query);
    ASSERT_TRUE(fixture.startAndInitialize());
    const VideoDevice& device = fixture.video.device();
    EXPECT_TRUE(device.lowMemory());
    EXPECT_TRUE(device.mediumClass());
    EXPECT_FALSE(device.lowEnd());
    EXPECT_EQ(fixture.lastLine(), "The video device is suggested by it's name and is marked as LOW MEMORY DEVICE");
}

// Details 0 picks the fixed pipeline before any shader check matters: the default adapter used
// here runs shaders in the next test. lowEnd is therefore true without a class 0 name.
TEST(VideoDevice, ASearchWithDetailsZeroTakesTheFixedPipelineEvenOnAShaderAdapter)
{
    test::VideoFixture fixture;
    VideoSettings settings;
    settings.details = 0;
    ASSERT_TRUE(fixture.startAndInitialize(settings));
    EXPECT_TRUE(fixture.loggedInOrder({"Find video adapter...", "Try connect to fixed pipeline",
                                       "DirectX render device connected to FIXED PIPELINE adapter [0:HAL]"}));
    // The search writes into the settings it was given: water, reflection and shadows are forced
    // to 0 in the core's current record.
    const VideoSettings& current = fixture.video.currentSettings();
    EXPECT_EQ(current.water, 0);
    EXPECT_EQ(current.waterReflection, 0);
    EXPECT_EQ(current.shadows, 0);
    EXPECT_TRUE(fixture.video.device().lowEnd());
    EXPECT_EQ(fixture.video.device().deviceType(), GFX_DEVICE_HAL);
}

TEST(VideoDevice, AShaderModelTwoAdapterOfHighClassRunsShaders)
{
    test::VideoFixture fixture;
    ASSERT_TRUE(fixture.startAndInitialize());
    EXPECT_TRUE(fixture.loggedInOrder({"Find video adapter...", "Detected vs2.0 and ps2.0",
                                       "Found Video accelerator: [Null display adapter]",
                                       "DirectX render device connected to [0:HAL]"}));
    // The connected line alone would not rule out a detour through the fixed pipeline, so its
    // first message must be missing too.
    EXPECT_FALSE(fixture.logged("Try connect to fixed pipeline"));
    const VideoDevice& device = fixture.video.device();
    EXPECT_FALSE(device.lowEnd());
    EXPECT_FALSE(device.mediumClass());
    // Compared as a whole record: on a capable adapter the search leaves each setting as it was.
    EXPECT_EQ(fixture.video.currentSettings(), VideoSettings{});
}

// Each row breaks one thing in an otherwise default adapter. Weak shaders or a low class still
// find a device through the fixed pipeline; missing formats or modes make initialize return false.
TEST(VideoDevice, TheSearchEndsInOneOfItsLoggedResults)
{
    struct Case {
        const char* what;
        std::vector<NullAdapter> adapters;
        int32_t details;
        bool found;
        const char* last;
    };
    NullAdapter shaderModelOne = NullSystem::defaultAdapter();
    shaderModelOne.halCaps.pixelShaderMajor = 1;
    NullAdapter noHalCombos = NullSystem::defaultAdapter();
    // The modes stay, so enumeration succeeds and the search fails later, for want of a
    // combination. Clearing the modes instead stops it at enumeration with another message.
    noHalCombos.backBufferFormats.clear();
    NullAdapter noModes = NullSystem::defaultAdapter();
    noModes.modes.clear();
    NullAdapter lowClass = test::adapterNamed("NVIDIA GeForce FX 5200");
    const Case cases[] = {
        {"shader model 1 only", {shaderModelOne}, 2, true,
         "DirectX render device connected to FIXED PIPELINE adapter [0:HAL]"},
        {"a low class", {lowClass}, 2, true,
         "The video adapter class is estimated as LOW. Forcing the FIXED PIPELINE."},
        {"no hardware combination, software unchecked", {noHalCombos}, 2, false, "All devices failed"},
        {"nothing enumerated", {noModes}, 2, false, "Can't enumerate video adapter modes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::VideoFixture fixture;
        fixture.adapters = c.adapters;
        VideoSettings settings;
        settings.details = c.details;
        EXPECT_EQ(fixture.startAndInitialize(settings), c.found);
        EXPECT_EQ(fixture.lastLine(), c.last);
    }
}

TEST(VideoDevice, ResolutionsAreNamedPerAdapterAndListedOnce)
{
    test::VideoFixture fixture;
    NullAdapter first = NullSystem::defaultAdapter();
    // Two refresh rates of 800x600 must merge into one entry, as an entry holds only size, adapter
    // and name.
    first.modes = {{800, 600, 60, GFX_FORMAT_X8R8G8B8}, {800, 600, 75, GFX_FORMAT_X8R8G8B8},
                   {1024, 768, 60, GFX_FORMAT_X8R8G8B8}};
    NullAdapter second = NullSystem::defaultAdapter();
    second.modes = {{1280, 1024, 60, GFX_FORMAT_X8R8G8B8}};
    fixture.adapters = {first, second};
    ASSERT_TRUE(fixture.startAndInitialize());
    // The first adapter's names are bare; the second, index 1, gets the prefix "2) ".
    // findResolution answers with the place in this list, counted across adapters, or -1.
    const std::vector<ResolutionEntry> expected{
        {800, 600, 0, "800x600"}, {1024, 768, 0, "1024x768"}, {1280, 1024, 1, "2) 1280x1024"}};
    EXPECT_EQ(fixture.video.device().resolutions(), expected);
    EXPECT_EQ(fixture.video.device().findResolution(1024, 768), 1);
    EXPECT_EQ(fixture.video.device().findResolution(1280, 1024), 2);
    EXPECT_EQ(fixture.video.device().findResolution(640, 480), -1);
}

// An entry moves behind its neighbour only if it is not behind in adapter and is larger in both
// width and height. This is no total order: 1280x720 and 1024x768 keep whatever order they came
// in.
TEST(VideoDevice, ResolutionsSwapOnlyWhenAheadInAdapterWidthAndHeightAlike)
{
    struct Case {
        const char* what;
        std::vector<ResolutionEntry> list;
        std::vector<ResolutionEntry> sorted;
    };
    const ResolutionEntry wide{1280, 720, 0, "1280x720"};
    const ResolutionEntry normal{1024, 768, 0, "1024x768"};
    const ResolutionEntry big{1600, 1200, 0, "1600x1200"};
    const ResolutionEntry second{800, 600, 1, "2) 800x600"};
    // In the last row 1600x1200 passes both others, while 1280x720 stays ahead of 1024x768 because
    // 720 is less than 768.
    const Case cases[] = {
        {"wider but lower stays", {wide, normal}, {wide, normal}},
        {"larger in both goes after", {big, normal}, {normal, big}},
        {"a smaller mode of a later adapter stays", {second, big}, {second, big}},
        {"passes repeat until none swaps", {big, wide, normal}, {wide, normal, big}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<ResolutionEntry> list = c.list;
        sortResolutions(list);
        EXPECT_EQ(list, c.sorted);
    }
}

// Neither start nor the search has run, so there is no combination to list; the call must report
// false and leave the list empty.
TEST(VideoDevice, NoCombinationOfTheChosenTypeGivesNoResolution)
{
    VideoCore core;
    VideoDevice device(core);
    EXPECT_FALSE(device.buildResolutionList());
    EXPECT_TRUE(device.resolutions().empty());
}

} // namespace
} // namespace kv
