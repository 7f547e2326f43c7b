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
    devices.motion().dx = 9.0f;
    devices.keys().setText(TEXT_ACTION, "on_action");
    devices.keys().catchMode = true;
    devices.keys().values[3].down = true;

    MemoryStream first;
    const int32_t written = input->write(first);
    ASSERT_GT(written, 0);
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
    EXPECT_EQ(test::contentsOf(second), test::contentsOf(again)) << "a round trip is exact";
}

TEST_F(CoreRecord, ACutRecordIsRefusedAtEveryLength)
{
    auto input = make();
    MemoryStream whole;
    const int32_t size = input->write(whole);
    ASSERT_GT(size, 0);
    const std::string bytes = test::contentsOf(whole);
    for (int32_t cut = 0; cut < size; cut += 7) {
        MemoryStream part;
        if (cut > 0) {
            ASSERT_EQ(part.write(bytes.data(), cut), cut);
        }
        part.setPosition(0);
        auto back = make();
        EXPECT_LT(back->read(part), 0) << cut;
    }
}

TEST_F(CoreRecord, ACursorThatIsNotANumberIsRefused)
{
    for (const float broken : {std::nanf(""), std::numeric_limits<float>::infinity()}) {
        auto input = make();
        input->virtualDevices().cursor().maxX = broken;
        MemoryStream record;
        ASSERT_GT(input->write(record), 0);
        record.setPosition(0);
        auto back = make();
        EXPECT_LT(back->read(record), 0) << broken;
        EXPECT_EQ(log->lastText(), "Saved input cursor is broken: a coordinate is not a number");
    }
}

} // namespace
} // namespace kv
