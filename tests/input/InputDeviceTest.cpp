// The device layer on the fake device set: which devices it keeps and what it
// logs, the key codes of the data, one key event per device and frame, the
// pointer and wheel from axis data, the lock, and the flush.
#include "core/log/Logger.h"
#include "input/DeviceKeyTables.h"
#include "input/InputCore.h"
#include "input/InputErrorText.h"
#include "input/KeyCodeNames.h"
#include "platform/input/FakeInputSystem.h"
#include "RecordingInputHost.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kv {
namespace {

using namespace platform;

// Drives the input core with fake devices: a test adds devices, starts the core, pushes raw pairs
// of offset and value, runs frames, and then looks at the recorded host calls, the pointer
// movement and the log. Key data wait in a device's pending queue after the read and reach the
// host in a later frame, while axis data count towards the movement during the read itself. The
// order of pushes, reads and frames therefore decides what a test may expect. DOWN has bit 7 set,
// which marks a press; a value of 0 is a release.
constexpr uint32_t DOWN = 0x80;

TEST(DeviceKeyTables, EachKindLooksUpItsOwnTable)
{
    struct Case {
        InputDeviceKind kind;
        uint32_t offset;
        int32_t code;
    };
    // The same offset means different keys on different kinds: 0x30 is 12 on a joystick but has no
    // row for a gamepad. An offset without a row gives 187.
    const Case cases[] = {
        {INPUT_KIND_KEYBOARD, 0x1E, 57},  {INPUT_KIND_KEYBOARD, 0xC8, 118}, {INPUT_KIND_KEYBOARD, 0x9C, 89},
        {INPUT_KIND_KEYBOARD, 0x00, 187}, {INPUT_KIND_MOUSE, 0x00, 0},      {INPUT_KIND_MOUSE, 0x08, 4},
        {INPUT_KIND_MOUSE, 0x0D, 7},      {INPUT_KIND_MOUSE, 0x10, 10},     {INPUT_KIND_JOYSTICK, 0x18, 4},
        {INPUT_KIND_JOYSTICK, 0x30, 12},  {INPUT_KIND_JOYSTICK, 0x4F, 43},  {INPUT_KIND_JOYSTICK, 0x08, 187},
        {INPUT_KIND_GAMEPAD, 0x00, 174},  {INPUT_KIND_GAMEPAD, 0x30, 187},  {INPUT_KIND_DRIVING, 0x00, 187},
    };
    for (const Case& c : cases)
        EXPECT_EQ(keyCodeFromDeviceOffset(c.kind, c.offset), c.code) << c.kind << " " << c.offset;
    // For 0x0213 only 0x13 counts; the 0x02 above it does not affect the kind.
    EXPECT_EQ(inputDeviceKindFromType(0x0213), INPUT_KIND_KEYBOARD) << "the low byte decides";
    EXPECT_EQ(inputDeviceKindFromType(0x17), INPUT_KIND_MOUSE) << "an unknown type is set up as a mouse";
}

TEST(InputErrorText, KnownResultsHaveTheirTextAndOthersAreUnknown)
{
    ScopedLogger log;
    EXPECT_STREQ(directInputErrorText(INPUT_ERR_ACQUIRED),
                 "The operation cannot be performed while the device is acquired");
    EXPECT_STREQ(directInputErrorText(INPUT_ERR_NOT_INITIALIZED), "The object has not been initialized");
    EXPECT_STREQ(directInputErrorText(INPUT_ERR_INPUT_LOST), "Unknown Error");
    // The count is checked before the old-version result is looked up, because that lookup writes
    // a log line of its own while the ones above write none.
    EXPECT_EQ(log->recordCount(), 0);
    EXPECT_STREQ(directInputErrorText(INPUT_ERR_OLD_VERSION), "Unknown Error");
    EXPECT_EQ(log->lastText(),
              "Cannot initialize DirectInput8: The application requires a newer version of DirectInput");
}

// Members are built in the order of declaration and destroyed in reverse. The core takes its
// opener from the fake system, so the system has to stay declared before it.
struct Devices : ::testing::Test {
    ScopedLogger log;
    FakeInputSystem system;
    test::RecordingInputHost host;
    InputCore input{system.opener()};

    Devices() { input.setHost(&host); }
    // Copies the log's texts in order, so that a test can compare the whole log, including lines
    // that should not be there.
    std::vector<std::string> texts() const
    {
        std::vector<std::string> all;
        for (int32_t i = 0; i < const_cast<ScopedLogger&>(log)->recordCount(); ++i)
            all.push_back(const_cast<ScopedLogger&>(log)->record(i).text);
        return all;
    }
    // Passes the host's clock as it stands, without advancing it first; these tests count frames,
    // not time.
    void frame() { input.update(host.clock); }
};

// A device that fails a step of its set-up is logged and dropped; the others
// stay and the start succeeds.
TEST_F(Devices, ADeviceThatFailsItsSetUpIsDroppedWithItsMessage)
{
    struct Case {
        uint32_t type;
        InputResult FakeInputDevice::*step;
        std::vector<std::string> lines;
    };
    const std::string reason = "The object has not been initialized";
    // Failures in creating the device or in reading its capabilities or objects end with the
    // "Can't initialize" line, while a failed data format or buffer size logs just its own line.
    // The driving device needs no forced error: it fails at the data format by itself.
    const Case cases[] = {
        {INPUT_DEVICE_JOYSTICK, &FakeInputDevice::createResult,
         {"Can't create device [Bad]. Reason: [" + reason + "]", "Can't initialize input device [Bad]"}},
        {INPUT_DEVICE_JOYSTICK, &FakeInputDevice::capsResult,
         {"Release device [Bad]", "Cannot get device [Joystick] capabality. Reason: [" + reason + "]",
          "Can't initialize input device [Bad]"}},
        {INPUT_DEVICE_GAMEPAD, &FakeInputDevice::objectsResult,
         {"Release device [Bad]", "Cannot enumerate device [Gamepad] objects. Reason: [" + reason + "]",
          "Can't initialize input device [Bad]"}},
        {INPUT_DEVICE_JOYSTICK, &FakeInputDevice::formatResult, {"Can't set data format for device [Bad]"}},
        {INPUT_DEVICE_DRIVING, nullptr, {"Can't set data format for device [Bad]"}},
        {INPUT_DEVICE_KEYBOARD, &FakeInputDevice::bufferResult, {"Can't set input device [Bad] buffer size"}},
    };
    for (const Case& c : cases) {
        // Each case has its own device system, so a bad device from an earlier case cannot appear
        // in a later list.
        FakeInputSystem devices;
        devices.addDevice(INPUT_DEVICE_MOUSE, "Mouse");
        FakeInputDevice& bad = devices.addDevice(c.type, "Bad");
        if (c.step)
            bad.*c.step = INPUT_ERR_NOT_INITIALIZED;
        InputCore core(devices.opener());
        core.setHost(&host);
        log->clear();
        EXPECT_TRUE(core.Initialize());
        std::vector<std::string> expected = c.lines;
        // The good mouse is listed at index 0 after the failure lines, and the dropped device gets
        // no entry.
        expected.push_back("Found input devices:");
        expected.push_back("0: [Mouse]");
        EXPECT_EQ(texts(), expected) << c.lines.front();
        EXPECT_EQ(core.device().records().size(), 1u);
    }
}

TEST_F(Devices, WithoutDevicesTheListIsEmptyAndWithoutADeviceSetTheStartFails)
{
    EXPECT_TRUE(input.Initialize());
    EXPECT_EQ(texts(), std::vector<std::string>{"Found input devices:"});
    log->clear();
    system.openResult = INPUT_ERR_OUT_OF_MEMORY;
    EXPECT_FALSE(input.Initialize());
    EXPECT_EQ(texts(), std::vector<std::string>{"Cannot initialize DirectInput8. Reason: [The DirectInput subsystem "
                                                "couldn't allocate sufficient memory to complete the call.]"});
    // The flag is still set although the second start failed, so it does not tell whether the
    // latest Initialize succeeded.
    EXPECT_EQ(input.flags() & InputCore::FLAG_INITIALIZED, InputCore::FLAG_INITIALIZED);
}

// A press and a release read together reach the buttons in two frames, each
// from the frame after the read; the devices take turns within a frame.
TEST_F(Devices, KeyDataReachTheButtonsOnePerDeviceAndFrame)
{
    FakeInputDevice& keyboard = system.addDevice(INPUT_DEVICE_KEYBOARD, "Keyboard");
    FakeInputDevice& pad = system.addDevice(INPUT_DEVICE_GAMEPAD, "Pad");
    ASSERT_TRUE(input.Initialize());
    keyboard.push(0x11, DOWN);
    keyboard.push(0x11, 0);
    pad.push(0x00, 0x12345680); // the X axis: LThumbMove, down by bit 7
    pad.push(0x30, DOWN);       // no pad row: ignored
    host.calls.clear();
    // The first frame reads all the data and delivers no key. The second delivers the keyboard's
    // press and the pad's, and the third the keyboard's release, which had to wait because its
    // device had already delivered one event.
    for (int i = 0; i < 3; ++i)
        frame();
    const std::vector<std::string> keys = {"key 79 down", "key 174 down", "key 79 up"};
    std::vector<std::string> seen;
    // The host records other calls too, so only the key events are kept before their order is
    // compared.
    for (const std::string& call : host.calls)
        if (call.starts_with("key "))
            seen.push_back(call);
    EXPECT_EQ(seen, keys);
    // Two devices read in each of three frames give the 6 updates.
    EXPECT_EQ(host.count("update cursor"), 6) << "every read of every device refreshes the cursor";
}

TEST_F(Devices, AxisDataMoveThePointerAndTheWheelWhilePositionsCountAsNothing)
{
    FakeInputDevice& mouse = system.addDevice(INPUT_DEVICE_MOUSE, "Mouse");
    FakeInputDevice& stick = system.addDevice(INPUT_DEVICE_JOYSTICK, "Stick");
    ASSERT_TRUE(input.Initialize());
    PointerMotion& motion = input.virtualDevices().motion();
    // Movement is gathered only while this is enabled, so without it the sums below would stay 0.
    motion.enabled = true;
    mouse.push(0x00, 40);
    // Data values are unsigned, so a negative movement travels as its two's complement and is read
    // back as signed.
    mouse.push(0x04, static_cast<uint32_t>(-20));
    mouse.push(0x08, 120);
    stick.push(0x00, 32768); // a position: above 1000 it counts as nothing
    // Exactly 1000 still counts as movement: it adds 250 to the mouse's -5, so dy ends at 245.
    stick.push(0x04, 1000);
    // The devices are read directly because a whole frame would also route the movement and set
    // the sums back to 0.
    input.device().readAll(host.clock);
    EXPECT_FLOAT_EQ(motion.dx, 40 * 0.25f);
    EXPECT_FLOAT_EQ(motion.dy, -20 * 0.25f + 1000 * 0.25f);
    EXPECT_FLOAT_EQ(motion.wheel, 120 * 0.25f);
}

TEST_F(Devices, WhileLockedKeysAreDroppedButThePointerMoves)
{
    FakeInputDevice& keyboard = system.addDevice(INPUT_DEVICE_KEYBOARD, "Keyboard");
    FakeInputDevice& mouse = system.addDevice(INPUT_DEVICE_MOUSE, "Mouse");
    ASSERT_TRUE(input.Initialize());
    input.virtualDevices().motion().enabled = true;
    input.lock();
    // The second lock and the second unlock add no log line, which the counts of 1 below check.
    input.lock();
    keyboard.push(0x1C, DOWN);
    mouse.push(0x00, 8);
    mouse.push(0x0C, DOWN);
    host.calls.clear();
    frame();
    EXPECT_FLOAT_EQ(input.virtualDevices().motion().dx, 0.0f) << "route 2 took it";
    keyboard.push(0x1C, 0);
    input.unlock();
    input.unlock();
    // Two frames are needed before a missing key proves anything: one reads the data and the next
    // would deliver them. Neither the release pushed before unlocking nor the mouse button pressed
    // during the lock may appear.
    frame();
    frame();
    EXPECT_EQ(host.count("key 133 up"), 0);
    EXPECT_EQ(host.count("key 6 down"), 0);
    const auto all = texts();
    EXPECT_EQ(std::count(all.begin(), all.end(), ">>>>>>>>>>>>>>>>>>>>>>>>>>> Inputs Locked"), 1);
    EXPECT_EQ(std::count(all.begin(), all.end(), ">>>>>>>>>>>>>>>>>>>>>>>>>>> Inputs Unlocked"), 1);
    keyboard.push(0x1C, DOWN);
    frame();
    frame();
    // The calls were last cleared before the locked frame, so a count of 1 also shows that the
    // press made during the lock was dropped and not merely delayed.
    EXPECT_EQ(host.count("key 133 down"), 1) << "unlocked, keys arrive again";
}

TEST_F(Devices, AFlushSleepsAndDrainsEveryDeviceWithoutDelivering)
{
    FakeInputDevice& keyboard = system.addDevice(INPUT_DEVICE_KEYBOARD, "Keyboard");
    ASSERT_TRUE(input.Initialize());
    // Even steps press and odd steps release, 50 data in all, of which the buffer holds only 40.
    for (int i = 0; i < 50; ++i)
        keyboard.push(0x1E, (i % 2) != 0 ? 0 : DOWN);
    EXPECT_EQ(keyboard.buffer.size(), size_t{InputDevice::BUFFER_SIZE}) << "the device keeps 40 data";
    host.calls.clear();
    input.flush();
    EXPECT_EQ(host.calls.front(), "sleep 100");
    EXPECT_TRUE(keyboard.buffer.empty());
    // Draining the device's buffer is not enough: data already read but not yet delivered wait
    // here and would reach the buttons in a later frame.
    EXPECT_TRUE(input.device().records()[0].pending.empty());
    EXPECT_EQ(host.count("key 57 down"), 0);
}

} // namespace
} // namespace kv
