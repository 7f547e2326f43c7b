// The motion a boat's update gathers for its body, and its 53-byte record.
#include "character/BoatEncoder.h"
#include "core/log/Logger.h"
#include "core/stream/MemoryStream.h"
#include "model/anim/AnimControlState.h"

#include <gtest/gtest.h>

#include <vector>

namespace kv {
namespace {

// Exercises the encoder alone, without a model or a controller. A step's turn, swim and animation
// motion gather in its fields, and write and read carry them through a stream. hasMotion ties the
// calls together: while it is false the next root motion replaces what the fields hold, and once
// it is true further root motion adds up until clearMotion.
TEST(BoatEncoder, TurnsOnlyForTheDirectionsLeftAndRightAndSwimsOnlyForwardOrBack)
{
    // turn and swim are the expected signed rates, before the vector and the half-second step are
    // applied. Right gives 4 * 2 * 0.5 = 4 about y and left gives -4; fw and bk both give 1 * 3 *
    // 0.5 = 1.5 along x.
    struct Case {
        int32_t direction;
        float turn;
        float swim;
        const char* what;
    } const cases[] = {
        {AC_DIRECTION_LEFT, -2.0f, 0.0f, "left turns the other way"},
        {AC_DIRECTION_RIGHT, 2.0f, 0.0f, "right turns at the rate"},
        {AC_DIRECTION_FW, 0.0f, 3.0f, "fw swims"},
        {AC_DIRECTION_BK, 0.0f, 3.0f, "bk swims along the vector as given"},
        {AC_DIRECTION_NONE, 0.0f, 0.0f, "none does neither"},
        {AC_DIRECTION_FW_LEFT, 0.0f, 0.0f, "a diagonal does neither"},
    };
    for (const Case& c : cases) {
        BoatEncoder encoder;
        encoder.turn({0.0f, 4.0f, 0.0f}, 0.5, c.direction, 2.0f);
        // Set even for a direction that does not turn, so the flag does not mean that the velocity
        // is nonzero.
        EXPECT_TRUE(encoder.hasMotion) << c.what;
        EXPECT_FLOAT_EQ(encoder.angularVelocity.y, 4.0f * c.turn * 0.5f) << c.what;
        encoder.move({1.0f, 0.0f, -1.0f}, 0.5, c.direction, 3.0f);
        EXPECT_FLOAT_EQ(encoder.translation.x, c.swim * 0.5f) << c.what;
        EXPECT_FLOAT_EQ(encoder.translation.z, -c.swim * 0.5f) << c.what;
    }
}

TEST(BoatEncoder, RootMotionStartsAFreshUpdateAndAddsUpWithinOne)
{
    BoatEncoder encoder;
    // Writing the field directly leaves hasMotion false, so these nines count as stale and the
    // first root motion overwrites them.
    encoder.translation = {9.0f, 9.0f, 9.0f};
    encoder.addRootMotion({1.0f, 0.0f, 0.0f}, {0.0f, 0.1f, 0.0f, 1.0f});
    EXPECT_EQ(encoder.translation, (Vector3 {1.0f, 0.0f, 0.0f})) << "no motion yet: set, not added";
    encoder.addRootMotion({1.0f, 0.0f, 2.0f}, {0.0f, 0.1f, 0.0f, 0.0f});
    EXPECT_EQ(encoder.translation, (Vector3 {2.0f, 0.0f, 2.0f}));
    // Rotations are summed component by component, not multiplied as quaternions: y is 0.1 + 0.1
    // and w is 1 + 0.
    EXPECT_FLOAT_EQ(encoder.rotationDelta.y, 0.2f);
    EXPECT_FLOAT_EQ(encoder.rotationDelta.w, 1.0f);
    encoder.clearMotion();
    EXPECT_FALSE(encoder.hasMotion);
    EXPECT_EQ(encoder.translation, Vector3 {});
}

TEST(BoatEncoder, TheRecordIs53BytesAndReadsBackWhole)
{
    BoatEncoder written;
    written.reserved = {1.0f, 2.0f, 3.0f};
    written.hasMotion = true;
    written.translation = {4.0f, 5.0f, 6.0f};
    written.rotationDelta = {0.1f, 0.2f, 0.3f, 0.4f};
    written.angularVelocity = {7.0f, 8.0f, 9.0f};
    MemoryStream stream;
    // Thirteen floats of 4 bytes and one byte for the flag make 53.
    ASSERT_EQ(written.write(stream), BoatEncoder::RECORD_BYTES);
    (void)stream.setPosition(0);
    BoatEncoder read;
    ASSERT_EQ(read.read(stream), BoatEncoder::RECORD_BYTES);
    EXPECT_EQ(read.reserved, written.reserved);
    EXPECT_TRUE(read.hasMotion);
    EXPECT_EQ(read.translation, written.translation);
    EXPECT_EQ(read.rotationDelta, written.rotationDelta);
    EXPECT_EQ(read.angularVelocity, written.angularVelocity);
}

TEST(BoatEncoder, ATruncatedRecordIsRefusedAndLeavesTheEncoderAsItWas)
{
    BoatEncoder written;
    written.translation = {4.0f, 5.0f, 6.0f};
    MemoryStream full;
    ASSERT_EQ(written.write(full), BoatEncoder::RECORD_BYTES);
    const std::vector<uint8_t> bytes(full.data(), full.data() + full.size());
    // From an empty stream up to a record one byte short.
    for (int32_t cut : {0, 12, 13, 40, 52}) {
        MemoryStream stream;
        ASSERT_EQ(stream.write(bytes.data(), cut), cut);
        (void)stream.setPosition(0);
        BoatEncoder read;
        // Ones differ from both the default and the written values, so a partly applied record
        // would show.
        read.translation = {1.0f, 1.0f, 1.0f};
        EXPECT_LT(read.read(stream), 0) << cut << " bytes";
        EXPECT_EQ(read.translation, (Vector3 {1.0f, 1.0f, 1.0f})) << cut << " bytes";
    }
}

} // namespace
} // namespace kv
