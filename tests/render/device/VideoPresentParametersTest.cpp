/*
 * Checks how the settings and the adapter's abilities turn into the present parameters, the length
 * of a present and the flags a device is created with. Each case alters the fixture's adapter or
 * desktop, then runs the search, and only then calls buildPresentParameters or, through
 * makeDevice, creates a device. Changes to the adapters have to come first because they are handed
 * to the graphics layer at start. Results are read from the parameters, from the log and from the
 * calls recorded by the null system.
 */
#include "render/device/DeviceFixture.h"

#include <functional>
#include <gtest/gtest.h>

namespace kv {
namespace {

using namespace platform;

// Takes the record by value, changes that copy and returns it, so a table row can state just the
// one field in which it differs from a fixture default.
VideoSettings with(VideoSettings settings, const std::function<void(VideoSettings&)>& change)
{
    change(settings);
    return settings;
}

// The screen line packs the whole choice: back buffer format, depth format, buffer count, interval
// flag, then multisample type and quality. Format 22 turns into 21 when alpha is wanted, and 75
// into 73 when D24S8 is not offered.
TEST(VideoPresentParameters, FollowTheSettingsAndTheDeviceCombination)
{
    struct Case {
        const char* what;
        VideoSettings settings;
        std::function<void(NullAdapter&)> adapter;
        int32_t count;
        GfxSwapEffect swap;
        GfxMultisampleType multiSample;
        int32_t quality;
        uint32_t interval;
        const char* screen;
    };
    const auto none = [](NullAdapter&) {};
    // The second number of an entry comes back lowered by one as the quality: 3 gives quality 2,
    // and the 1 of the plain entry gives 0. An aa of 3 points past these two entries and settles
    // on the last.
    const auto twoMultisampleEntries = [](NullAdapter& a) {
        a.multiSampleTypes = {{GFX_MULTISAMPLE_NONE, 1}, {GFX_MULTISAMPLE_4, 3}};
    };
    // Interval four is left out, so vSync 5, which asks for it, falls back to three. In the log
    // that shows as 4, since the intervals are flags and not counts.
    const auto noFourthInterval = [](NullAdapter& a) {
        a.halCaps.presentationIntervals = GFX_PRESENT_INTERVAL_IMMEDIATE | GFX_PRESENT_INTERVAL_ONE |
                                          GFX_PRESENT_INTERVAL_TWO | GFX_PRESENT_INTERVAL_THREE;
    };
    const auto noD24S8 = [](NullAdapter& a) { a.depthFormats = {GFX_FORMAT_D16, GFX_FORMAT_D24X8}; };
    using test::DeviceFixture;
    // Windows ignore what full screen honours: aa 3 and vSync 5 change nothing there, and the
    // refresh is 0 Hz. Immediate presentation has only the top bit set, which a signed print shows
    // as -2147483648.
    const Case cases[] = {
        {"a window: one buffer copied, no multisampling, the desktop's refresh", DeviceFixture::windowed(), none, 1,
         GFX_SWAP_COPY, GFX_MULTISAMPLE_NONE, 0, GFX_PRESENT_INTERVAL_ONE,
         "Screen [22][75](1)+[1] (AA [0][0]) 1024x768, 0 Hz, 32bit, Window mode"},
        {"full screen: two buffers discarded at the mode's refresh", DeviceFixture::fullScreen(), none, 2,
         GFX_SWAP_DISCARD, GFX_MULTISAMPLE_NONE, 0, GFX_PRESENT_INTERVAL_ONE,
         "Screen [22][75](2)+[1] (AA [0][0]) 1024x768, 60 Hz, 32bit"},
        {"aa 3 on two multisample entries takes the second",
         with(DeviceFixture::fullScreen(), [](VideoSettings& s) { s.aa = 3; }), twoMultisampleEntries, 2,
         GFX_SWAP_DISCARD, GFX_MULTISAMPLE_4, 2, GFX_PRESENT_INTERVAL_ONE,
         "Screen [22][75](2)+[1] (AA [4][2]) 1024x768, 60 Hz, 32bit"},
        {"a window never multisamples", with(DeviceFixture::windowed(), [](VideoSettings& s) { s.aa = 3; }),
         twoMultisampleEntries, 1, GFX_SWAP_COPY, GFX_MULTISAMPLE_NONE, 0, GFX_PRESENT_INTERVAL_ONE,
         "Screen [22][75](1)+[1] (AA [0][0]) 1024x768, 0 Hz, 32bit, Window mode"},
        {"vSync 5 without the fourth interval takes the next lower",
         with(DeviceFixture::fullScreen(), [](VideoSettings& s) { s.vSync = 5; }), noFourthInterval, 2,
         GFX_SWAP_DISCARD, GFX_MULTISAMPLE_NONE, 0, GFX_PRESENT_INTERVAL_THREE,
         "Screen [22][75](2)+[4] (AA [0][0]) 1024x768, 60 Hz, 32bit"},
        {"a window offers no interval past one", with(DeviceFixture::windowed(), [](VideoSettings& s) { s.vSync = 5; }),
         none, 1, GFX_SWAP_COPY, GFX_MULTISAMPLE_NONE, 0, GFX_PRESENT_INTERVAL_ONE,
         "Screen [22][75](1)+[1] (AA [0][0]) 1024x768, 0 Hz, 32bit, Window mode"},
        {"vSync 0 presents at once", with(DeviceFixture::fullScreen(), [](VideoSettings& s) { s.vSync = 0; }), none,
         2, GFX_SWAP_DISCARD, GFX_MULTISAMPLE_NONE, 0, GFX_PRESENT_INTERVAL_IMMEDIATE,
         "Screen [22][75](2)+[-2147483648] (AA [0][0]) 1024x768, 60 Hz, 32bit"},
        {"no D24S8 takes D15S1", DeviceFixture::fullScreen(), noD24S8, 2, GFX_SWAP_DISCARD, GFX_MULTISAMPLE_NONE, 0,
         GFX_PRESENT_INTERVAL_ONE, "Screen [22][73](2)+[1] (AA [0][0]) 1024x768, 60 Hz, 32bit"},
        {"the depth pass wants alpha in the back buffer",
         with(DeviceFixture::fullScreen(), [](VideoSettings& s) { s.pp_depth = 1; }), none, 2, GFX_SWAP_DISCARD,
         GFX_MULTISAMPLE_NONE, 0, GFX_PRESENT_INTERVAL_ONE,
         "Screen [21][75](2)+[1] (AA [0][0]) 1024x768, 60 Hz, 32bit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::DeviceFixture fixture;
        // Has to happen before the start, which copies the adapters into the null system.
        c.adapter(fixture.adapters[0]);
        ASSERT_TRUE(fixture.startAndInitialize(c.settings));
        ASSERT_TRUE(fixture.device().buildPresentParameters());
        const GfxPresentParameters& p = fixture.device().presentParameters();
        EXPECT_EQ(p.windowed, c.settings.windowMode != 0);
        EXPECT_EQ(p.backBufferCount, c.count);
        EXPECT_EQ(p.swapEffect, c.swap);
        EXPECT_EQ(p.multiSampleType, c.multiSample);
        EXPECT_EQ(p.multiSampleQuality, c.quality);
        EXPECT_EQ(p.presentationInterval, c.interval);
        EXPECT_TRUE(p.enableAutoDepthStencil);
        // The same for all rows, as none of them changes the resolution the fixture's defaults
        // bring.
        EXPECT_EQ(p.backBufferWidth, 1024);
        EXPECT_EQ(p.backBufferHeight, 768);
        EXPECT_EQ(fixture.lastLine(), c.screen);
    }
}

// The rate chosen is the highest one of the modes that does not exceed the aim. With a desktop at
// 70 Hz and modes of 60, 75 and 85 the result is 60, not the nearer 75.
TEST(VideoPresentParameters, TheRefreshAimIsTheDesktopsUnlessTheSettingsChooseOne)
{
    struct Case {
        const char* what;
        int32_t desktopRefresh;
        int32_t frequency;
        std::vector<int32_t> refreshRates;
        int32_t refresh;
        // True when the aim was not simply the desktop's rate. This includes the fallback to 60
        // for a desktop rate of 0 or 120, not just a choice made in the settings.
        bool userAim;
    };
    // Frequency 6 stands for 85 Hz; 99 has no entry and falls back to 60. In the last row the aim
    // of 60 has only rates 0 and 75 to choose from, so the mode of rate 0 is taken.
    const Case cases[] = {
        {"the desktop's rate", 75, 0, {60, 75, 85}, 75, false},
        {"no rate above the aim", 70, 0, {60, 75, 85}, 60, false},
        {"a desktop that does not say aims at 60", 0, 0, {60, 75}, 60, true},
        {"a desktop above 100 aims at 60", 120, 0, {60, 75, 120}, 60, true},
        {"the settings' choice: 85 Hz", 60, 6, {60, 75, 85}, 85, true},
        {"a choice outside the table aims at 60", 75, 99, {60, 75}, 60, true},
        {"no rate at or below the aim takes the modes of rate 0", 60, 0, {0, 75}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::DeviceFixture fixture;
        fixture.facts.desktop->refreshRate = c.desktopRefresh;
        // The default modes go, or one of their rates could be picked in place of the row's own.
        fixture.adapters[0].modes.clear();
        for (const int32_t rate : c.refreshRates)
            fixture.adapters[0].modes.push_back({1024, 768, rate, GFX_FORMAT_X8R8G8B8});
        VideoSettings settings = test::DeviceFixture::fullScreen();
        settings.frequency = c.frequency;
        ASSERT_TRUE(fixture.startAndInitialize(settings));
        ASSERT_TRUE(fixture.device().buildPresentParameters());
        EXPECT_EQ(fixture.device().presentParameters().fullScreenRefreshRate, c.refresh);
        // 60 and 85 are the only aims the table expects to see logged, so looking for these two
        // lines covers every row.
        EXPECT_EQ(fixture.logged("Use user frequency aim [60]") || fixture.logged("Use user frequency aim [85]"),
                  c.userAim);
    }
}

// The period is the number of refreshes in the interval divided by the aimed rate. vSync 3 means
// interval two, so at 60 Hz it lasts 2/60 of a second; vSync 1 and 2 both last one refresh.
TEST(VideoPresentParameters, APresentLastsItsIntervalAtTheRefreshAim)
{
    struct Case {
        const char* what;
        int32_t vSync;
        int32_t desktopRefresh;
        int32_t frequency;
        double period;
    };
    const Case cases[] = {
        {"vSync off: no period, the main loop runs free", 0, 60, 0, 0.0},
        {"the default interval: one refresh of the desktop's 75 Hz", 1, 75, 0, 1.0 / 75.0},
        {"interval one at a desktop that names no rate: 60 Hz", 2, 0, 0, 1.0 / 60.0},
        {"interval two: two refreshes", 3, 60, 0, 2.0 / 60.0},
        {"the settings' 85 Hz over the desktop's", 2, 60, 6, 1.0 / 85.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::DeviceFixture fixture;
        fixture.facts.desktop->refreshRate = c.desktopRefresh;
        // Modes for the aims of 75 and 85 Hz, added to the default ones.
        fixture.adapters[0].modes.push_back({1024, 768, 75, GFX_FORMAT_X8R8G8B8});
        fixture.adapters[0].modes.push_back({1024, 768, 85, GFX_FORMAT_X8R8G8B8});
        VideoSettings settings = test::DeviceFixture::fullScreen();
        settings.vSync = c.vSync;
        settings.frequency = c.frequency;
        // A created device is needed here: without one the period is 0, as the next test shows,
        // and the rows with a real interval would fail.
        ASSERT_TRUE(fixture.makeDevice(settings));
        EXPECT_DOUBLE_EQ(fixture.device().presentPeriod(), c.period);
    }
}

TEST(VideoPresentParameters, WithoutADeviceAPresentHasNoPeriod)
{
    test::DeviceFixture fixture;
    ASSERT_TRUE(fixture.startAndInitialize(test::DeviceFixture::fullScreen()));
    // The settings ask for a synchronized present, so the 0 that follows is due to the missing
    // device and not to vSync.
    fixture.device().releaseDevice();
    EXPECT_EQ(fixture.device().presentPeriod(), 0.0);
}

// The search accepts a size of 1000x700, and only building the parameters finds no mode for it. A
// caller learns this from the return value alone.
TEST(VideoPresentParameters, NoCombinationOfTheModeMakesNoParameters)
{
    test::DeviceFixture fixture;
    ASSERT_TRUE(fixture.startAndInitialize(test::DeviceFixture::fullScreen(1000, 700)));
    // Counted after the search, which writes lines of its own, so that only the build call is
    // measured.
    const int32_t records = fixture.log->recordCount();
    EXPECT_FALSE(fixture.device().buildPresentParameters());
    EXPECT_EQ(fixture.log->recordCount(), records) << "nothing is logged";
}

// The flags are two parts added: 0x100 gives up driver management and is in each row, while 0x80
// selects mixed and 0x20 software vertex processing. Hence 0x180 and 0x120.
TEST(VideoPresentParameters, TheVertexProcessingFollowsDetailsAndTheDevice)
{
    struct Case {
        const char* what;
        int32_t details;
        uint32_t devCaps;
        const char* ini;
        const char* line;
        uint32_t flags;
    };
    const uint32_t hardware = GFX_DEVCAPS_HWTRANSFORMANDLIGHT | GFX_DEVCAPS_PUREDEVICE;
    // Mixed processing needs both shaders and hardware transform; dropping either one leads to
    // software. The last row repeats the first with the ini key set and expects the same flags.
    const Case cases[] = {
        {"shaders on hardware transform and lighting", 2, hardware, "", "[render] Select mixed VP", 0x180},
        {"shaders without it", 2, 0, "", "[render] Select software VP", 0x120},
        {"the fixed pipeline always in software", 0, hardware, "", "[render] Select software VP", 0x120},
        {"driver management is given up in any case", 2, hardware, "[render]\ndisable_driver_management = yes\n",
         "[render] Select mixed VP", 0x180},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::DeviceFixture fixture;
        fixture.adapters[0].halCaps.devCaps = c.devCaps;
        fixture.host.settings = test::iniFrom(c.ini);
        VideoSettings settings = test::DeviceFixture::windowed();
        settings.details = c.details;
        ASSERT_TRUE(fixture.makeDevice(settings));
        EXPECT_TRUE(fixture.logged(c.line));
        // The key decides only whether this line is logged, which is why it is checked apart from
        // the flags.
        EXPECT_EQ(fixture.logged("[render]: Disable driver management"), *c.ini != '\0');
        const GfxCall* created = fixture.system->log().last("createDevice");
        // Stops the case before the pointer is used, should no device have been created.
        ASSERT_NE(created, nullptr);
        // The flags are the third recorded argument; the cast makes the comparison an unsigned
        // one.
        EXPECT_EQ(static_cast<uint32_t>(created->args[2]), c.flags);
    }
}

} // namespace
} // namespace kv
