// The input core's saved record: round trips, the movement and the buttons'
// state cleared after reading, and refusals of cut records.
#include "core/log/Logger.h"
#include "core/stream/MemoryStream.h"
#include "input/InputCore.h"
#include "platform/input/FakeInputSystem.h"
#include "RecordingInputHost.h"
#include "support/StreamBytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kv {
namespace {

// Checks that an input core's saved state can be restored and that a refused restore leaves the
// target alone. A core writes itself to a memory stream, another core reads that stream, and the
// states are compared as whole records, so a change in any saved part shows up without a check for
// each field. The cores share the fixture's fake device system and host, but Initialize is not
// called, so no devices take part. A refusal shows as a negative result from read, while a
// successful read returns the number of bytes that write reported.
struct CoreRecord : ::testing::Test {
    ScopedLogger log;
    platform::FakeInputSystem system;
    test::RecordingInputHost host;

    std::unique_ptr<InputCore> make()
    {
        auto input = std::make_unique<InputCore>(system.opener());
        input->setHost(&host);
        return input;
    }
    // A running input that differs from a fresh one in every saved part.
    std::unique_ptr<InputCore> makeRunning()
    {
        auto input = make();
        input->characterRig().offset = {-1.0f, 0.5f, 2.0f};
        input->characterRig().turn(-20.0f, 5.0f, test::timeAt(2.0));
        input->thirdPersonRig().distance = 3.5f;
        input->freeRig().scale = 0.25f;
        input->freeRig().position = {8.0f, 1.0f, -3.0f};
        InputVirtualDevices& devices = input->virtualDevices();
        devices.cursor().x = 512.0f;
        devices.cursor().maxY = 600.0f;
        devices.motion().enabled = true;
        devices.keys().setText(TEXT_ACTION, "running_action");
        devices.keys().setOnCatch("running_catch");
        devices.keys().catchedButton = 12;
        return input;
    }
    static std::string recordOf(const InputCore& input)
    {
        MemoryStream out;
        // This is EXPECT rather than ASSERT because a fatal assertion can only stand in a function
        // that returns void.
        EXPECT_GT(input.write(out), 0);
        return test::contentsOf(out);
    }
};

TEST_F(CoreRecord, ARecordReadBackWritesTheSameBytesWithMovementAndButtonsCleared)
{
    auto input = make();
    input->characterRig().offset = {1.0f, 2.0f, 3.0f};
    input->characterRig().distance = -2.5f;
    input->characterRig().turn(30.0f, 10.0f, test::timeAt(1.0));
    input->thirdPersonRig().eyeHeight = 1.7f;
    input->freeRig().scale = 4.0f;
    input->freeRig().position = {5.0f, 6.0f, 7.0f};
    InputVirtualDevices& devices = input->virtualDevices();
    devices.cursor().x = 300.0f;
    devices.cursor().minY = 10.0f;
    devices.cursor().enabled = true;
    devices.motion().enabled = true;
    // The movement and the button below are set to values that differ from a cleared state;
    // otherwise the checks after reading could not tell cleared from never set.
    devices.motion().dx = 9.0f;
    devices.keys().setText(TEXT_ACTION, "on_action");
    devices.keys().catchMode = true;
    devices.keys().values[3].down = true;

    MemoryStream first;
    const int32_t written = input->write(first);
    ASSERT_GT(written, 0);
    // Writing leaves the stream at its end, so it has to go back to the start before another core
    // can read it.
    first.setPosition(0);
    auto back = make();
    EXPECT_EQ(back->read(first), written);
    EXPECT_EQ(back->characterRig().offset, (Vector3{1.0f, 2.0f, 3.0f}));
    EXPECT_EQ(back->virtualDevices().cursor().x, 300.0f);
    EXPECT_EQ(back->virtualDevices().motion().dx, 0.0f) << "movement is the frame's";
    EXPECT_TRUE(back->virtualDevices().motion().enabled);
    EXPECT_FALSE(back->virtualDevices().keys().values[3].down) << "the buttons are reset";
    EXPECT_TRUE(back->virtualDevices().keys().catchMode);
    EXPECT_EQ(back->virtualDevices().keys().text(TEXT_ACTION), "on_action");

    // Reading restarts the smoothers' times, so the first copy differs from
    // the original there; from then on a round trip is exact.
    MemoryStream second;
    ASSERT_EQ(back->write(second), written);
    second.setPosition(0);
    auto third = make();
    ASSERT_EQ(third->read(second), written);
    MemoryStream again;
    ASSERT_EQ(third->write(again), written);
    // The second and third writes are compared, not the first, whose smoother times differ.
    EXPECT_EQ(test::contentsOf(second), test::contentsOf(again)) << "a round trip is exact";
}

// A refused record leaves the running input as it was: the game goes on
// with its own cursor, cameras and event texts, none of the record's.
TEST_F(CoreRecord, ACutRecordIsRefusedAtEveryLengthAndChangesNothing)
{
    auto input = make();
    input->virtualDevices().keys().setText(TEXT_ACTION, "saved_action");
    MemoryStream whole;
    const int32_t size = input->write(whole);
    ASSERT_GT(size, 0);
    const std::string bytes = test::contentsOf(whole);
    // The cuts run from 0, an empty record, to size - 1, a record that lacks only its last byte.
    // The full length is left out because it is a valid record.
    for (int32_t cut = 0; cut < size; ++cut) {
        MemoryStream part = test::memoryStreamOf(bytes.substr(0, static_cast<size_t>(cut)));
        // A new running core for each cut keeps one failed read from affecting the next. Its
        // values differ from the saved ones, so even a partly applied record would change the
        // bytes compared below.
        auto back = makeRunning();
        const std::string before = recordOf(*back);
        ASSERT_LT(back->read(part), 0) << cut;
        ASSERT_EQ(recordOf(*back), before) << "cut at " << cut;
    }
}

TEST_F(CoreRecord, ACursorThatIsNotANumberIsRefused)
{
    for (const float broken : {std::nanf(""), std::numeric_limits<float>::infinity()}) {
        auto input = make();
        // Only a limit is broken here, not the position, and write still accepts it: the check
        // happens on reading. Infinity is refused with the same message as NaN.
        input->virtualDevices().cursor().maxX = broken;
        MemoryStream record;
        ASSERT_GT(input->write(record), 0);
        record.setPosition(0);
        auto back = makeRunning();
        const std::string before = recordOf(*back);
        EXPECT_LT(back->read(record), 0) << broken;
        EXPECT_EQ(log->lastText(), "Saved input cursor is broken: a coordinate is not a number");
        EXPECT_EQ(recordOf(*back), before) << "the broken cursor is not carried into the running one";
        // 512 is the value makeRunning gave the cursor, so neither the record's position nor a
        // fresh cursor's default has replaced it.
        EXPECT_EQ(back->virtualDevices().cursor().x, 512.0f);
    }
}

} // namespace
} // namespace kv
