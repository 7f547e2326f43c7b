// The device machine on the null graphics layer: what each answer of the
// device test does, how a device is made again, and how the game ends when
// none can be made.
#include "render/device/DeviceFixture.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace kv {
namespace {

using namespace platform;

// Matches whole entries, so a call that merely contains the searched text does not count.
bool contains(const std::vector<std::string>& calls, const std::string& call)
{
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

TEST(VideoDeviceMachine, AMadeDeviceIsReadyShowsItsCursorAndRaisesTheWindow)
{
    test::DeviceFixture fixture;
    ASSERT_TRUE(fixture.makeDevice());
    EXPECT_EQ(fixture.video.deviceState(), DEVICE_STATE_READY);
    // The window is raised before the host is told that the device is open, and a first creation
    // has no reload steps between the two.
    EXPECT_EQ(fixture.host.calls, (std::vector<std::string>{"raise window", "device opened"}));
    EXPECT_EQ(fixture.callCount("createDevice"), 1);
    EXPECT_TRUE(fixture.nullDevice()->cursorVisible());
    // The refusal leaves the first device in use; creating again is not a way to replace it.
    EXPECT_FALSE(fixture.device().createDevice()) << "a second device";
    EXPECT_EQ(fixture.lastLine(), "Can't create render device: already exist");
}

// A lost device passes the test just as a healthy one does, since there is nothing to do but wait.
// The other errors move the machine to DEVICE_STATE_RESTORE, and the actual remaking is left to a
// later frame operation.
TEST(VideoDeviceMachine, TheDeviceTestFollowsTheCooperativeLevel)
{
    struct Case {
        GfxResult level;
        bool passes;
        DeviceState state;
        // Null when the answer must not be logged; the record count is then compared in place of a
        // text.
        const char* line;
    };
    const Case cases[] = {
        {GFX_OK, true, DEVICE_STATE_READY, nullptr},
        {GFX_ERR_DEVICE_LOST, true, DEVICE_STATE_READY, nullptr},
        {GFX_ERR_DEVICE_NOT_RESET, false, DEVICE_STATE_RESTORE, "D3DERR_DEVICENOTRESET"},
        {GFX_ERR_DRIVER_INTERNAL_ERROR, false, DEVICE_STATE_RESTORE, "D3DERR_DRIVERINTERNALERROR"},
        {GFX_ERR_OUT_OF_VIDEO_MEMORY, false, DEVICE_STATE_RESTORE, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(gfxResultName(c.level));
        test::DeviceFixture fixture;
        ASSERT_TRUE(fixture.makeDevice());
        // Taken after the device is made, because creation writes lines of its own.
        const int32_t records = fixture.log->recordCount();
        fixture.system->script().setCooperativeLevel(c.level);
        EXPECT_EQ(fixture.device().checkDevice(), c.passes);
        EXPECT_EQ(fixture.video.deviceState(), c.state);
        if (c.line)
            EXPECT_EQ(fixture.lastLine(), c.line);
        else
            EXPECT_EQ(fixture.log->recordCount(), records);
    }
}

TEST(VideoDeviceMachine, ALostDeviceKeepsTheFrameGoing)
{
    test::DeviceFixture fixture;
    ASSERT_TRUE(fixture.makeDevice());
    fixture.system->script().setCooperativeLevel(GFX_ERR_DEVICE_LOST);
    EXPECT_TRUE(fixture.device().beginScene());
    // The present fails while the device is lost; the test after it passes.
    EXPECT_TRUE(fixture.device().endScene());
    // Still ready and still the first device: being lost alone does not start a restore.
    EXPECT_EQ(fixture.video.deviceState(), DEVICE_STATE_READY);
    EXPECT_EQ(fixture.callCount("createDevice"), 1);
}

TEST(VideoDeviceMachine, ADeviceNotResetIsMadeAgainByTheNextFrameOperation)
{
    test::DeviceFixture fixture;
    ASSERT_TRUE(fixture.makeDevice());
    // Gives the render core device objects to lose, without which the check that they were made
    // again would mean little.
    ASSERT_TRUE(fixture.render.allocate_device());
    // Drops the calls of the first creation, so that the list below holds those of the restore
    // alone.
    fixture.host.calls.clear();
    fixture.system->script().setCooperativeLevel(GFX_ERR_DEVICE_NOT_RESET);
    // The first operation merely notices the error and changes the state; the count of
    // createDevice stays at 1. The second makes the device, and the third is the first to draw
    // again.
    EXPECT_FALSE(fixture.device().beginScene());
    EXPECT_EQ(fixture.video.deviceState(), DEVICE_STATE_RESTORE);
    EXPECT_EQ(fixture.callCount("createDevice"), 1);

    fixture.system->script().setCooperativeLevel(GFX_OK);
    EXPECT_FALSE(fixture.device().beginScene()) << "the step that makes the device skips this operation";
    EXPECT_EQ(fixture.video.deviceState(), DEVICE_STATE_READY);
    EXPECT_EQ(fixture.callCount("createDevice"), 2);
    // The reload is wrapped by the other two steps: the window comes up first, and the device is
    // reported open after the reload has finished.
    EXPECT_EQ(fixture.host.calls,
              (std::vector<std::string>{"raise window", "start reload", "finish reload", "device opened"}));
    EXPECT_TRUE(fixture.render.deviceAllocated()) << "the render core's device objects were made again";
    // The first attempt succeeded, so the user's settings stay current.
    EXPECT_EQ(fixture.video.currentSettingsIndex(), VideoCore::USER_SETTINGS);
    EXPECT_TRUE(fixture.device().beginScene());
    EXPECT_TRUE(fixture.device().endScene());
}

// One step is taken per frame operation, whether it begins or ends a scene. The first enters the
// restore state, the second fails with the user's settings, the third fails with the safe ones,
// and the fourth reports the error and asks the host to quit.
TEST(VideoDeviceMachine, ADeviceThatCannotBeMadeAgainFallsBackToSafeSettingsThenEndsTheGame)
{
    test::DeviceFixture fixture;
    ASSERT_TRUE(fixture.makeDevice());
    fixture.system->script().setCooperativeLevel(GFX_ERR_DEVICE_NOT_RESET);
    fixture.system->script().failAlways("createDevice", GFX_ERR_OUT_OF_VIDEO_MEMORY);
    VideoDevice& device = fixture.device();
    EXPECT_FALSE(device.beginScene());
    EXPECT_FALSE(device.beginScene());
    EXPECT_EQ(fixture.lastLine(), "Can't restore D3D device: Back to safe settings");
    EXPECT_EQ(fixture.video.deviceState(), DEVICE_STATE_RESTORE_SAFE);
    // The old device is gone although no new one could be made, so code that runs between these
    // steps has to cope with having none.
    EXPECT_FALSE(device.hasDevice());
    EXPECT_FALSE(device.endScene());
    EXPECT_EQ(fixture.lastLine(), "Can't restore safe D3D device");
    EXPECT_EQ(fixture.video.deviceState(), DEVICE_STATE_FAILED);
    EXPECT_EQ(fixture.video.currentSettingsIndex(), VideoCore::SAFE_SETTINGS);
    // Reaching DEVICE_STATE_FAILED does not end the game yet; that happens on the next operation.
    EXPECT_FALSE(contains(fixture.host.calls, "quit"));
    EXPECT_FALSE(device.endScene());
    EXPECT_EQ(fixture.lastLine(), "Critical D3D error: Can't create D3D Device");
    EXPECT_TRUE(contains(fixture.host.calls, "quit"));
    EXPECT_FALSE(contains(fixture.host.calls, "start reload")) << "nothing was restored";
}

// With this error each settings record gets one attempt. One failure uses up the user's record and
// the safe one succeeds; two failures use up both, and initialize() returns false within the same
// call, without waiting for frame operations as a restore does.
TEST(VideoDeviceMachine, StartUpFallsBackToTheSafeSettingsThenFails)
{
    struct Case {
        int32_t failures;
        bool made;
        int32_t settingsIndex;
        DeviceState state;
    };
    const Case cases[] = {
        {0, true, VideoCore::USER_SETTINGS, DEVICE_STATE_READY},
        {1, true, VideoCore::SAFE_SETTINGS, DEVICE_STATE_READY},
        {2, false, VideoCore::SAFE_SETTINGS, DEVICE_STATE_FAILED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failures);
        test::DeviceFixture fixture;
        ASSERT_TRUE(fixture.startAndInitialize(test::DeviceFixture::windowed()));
        // With no failures to script, the case leaves the null layer as it is.
        if (c.failures > 0)
            fixture.system->script().failNext("createDevice", GFX_ERR_OUT_OF_VIDEO_MEMORY, c.failures);
        EXPECT_EQ(fixture.device().initialize(), c.made);
        EXPECT_EQ(fixture.video.currentSettingsIndex(), c.settingsIndex);
        EXPECT_EQ(fixture.video.deviceState(), c.state);
        EXPECT_EQ(fixture.device().hasDevice(), c.made);
        EXPECT_EQ(fixture.logged(gfxResultText(GFX_ERR_OUT_OF_VIDEO_MEMORY)), c.failures > 0);
        EXPECT_FALSE(fixture.logged("Critical D3D error: Can't create D3D Device")) << "start-up reports itself";
        EXPECT_FALSE(contains(fixture.host.calls, "quit"));
    }
}

// Each wait is 50 ms. Three lost answers take three waits, 3 * 50 = 150, before the fourth attempt
// succeeds; the other error waits once, for 50, before the second.
TEST(VideoDeviceMachine, CreationWaitsWhileTheDeviceIsLostAndOnceAfterAnyOtherFailure)
{
    struct Case {
        GfxResult result;
        int32_t times;
        int32_t attempts;
        int64_t waitedMs;
    };
    const Case cases[] = {
        {GFX_ERR_DEVICE_LOST, 3, 4, 150},
        {GFX_ERR_NOT_AVAILABLE, 1, 2, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(gfxResultName(c.result));
        test::DeviceFixture fixture;
        ASSERT_TRUE(fixture.startAndInitialize(test::DeviceFixture::windowed()));
        fixture.system->script().failNext("createDevice", c.result, c.times);
        ASSERT_TRUE(fixture.device().initialize());
        EXPECT_EQ(fixture.callCount("createDevice"), c.attempts);
        // The counter is divided by 1000 to get milliseconds. It belongs to the fixture's own
        // host, so the waits can be compared exactly.
        EXPECT_EQ(fixture.host.clock.counter() / 1000, c.waitedMs);
    }
}

// resetDevice() reads the current settings record, so new values are written there first and take
// effect without a second createDevice.
TEST(VideoDeviceMachine, AResetInPlaceKeepsTheDeviceAndTakesTheNewSettings)
{
    test::DeviceFixture fixture;
    ASSERT_TRUE(fixture.makeDevice());
    fixture.video.currentSettings().res_width = 800;
    fixture.video.currentSettings().res_height = 600;
    EXPECT_EQ(fixture.device().resetDevice(), GFX_OK);
    // Width is read from the wrapper's parameters and height from the null device's, which shows
    // that both sides took the new size.
    EXPECT_EQ(fixture.device().presentParameters().backBufferWidth, 800);
    EXPECT_EQ(fixture.nullDevice()->presentParameters().backBufferHeight, 600);
    EXPECT_EQ(fixture.callCount("createDevice"), 1);
    // Window mode 0 is full screen, where the size has to match a listed mode. The height of 600
    // is left over from the first reset, which makes the request 1000x600.
    fixture.video.currentSettings().windowMode = 0;
    fixture.video.currentSettings().res_width = 1000;
    EXPECT_EQ(fixture.device().resetDevice(), GFX_ERR_INVALID_CALL) << "no full-screen mode of 1000 x 600";
}

} // namespace
} // namespace kv
