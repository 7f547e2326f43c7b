/*
 * Checks the float, vector and quaternion smoothers, which are chains of stages, and the look
 * orientation step. The first stage holds the input; on update each later stage moves towards the
 * one before it by the weight 1 - exp(-gap / tau), where gap is how far the predecessor's time is
 * ahead, and the last stage becomes the output. A stage's time moves by the same weight as its
 * value. Stages must be released before a smoother is destroyed, or it logs an error, so the tests
 * end with release wherever stages remain.
 */
#include "core/log/Logger.h"
#include "core/math/FloatSmoother.h"
#include "core/math/LookOrientation.h"
#include "core/math/PoseMatrix.h"
#include "core/math/QuadSmoother.h"
#include "core/math/Rotation.h"
#include "core/math/VectorSmoother.h"
#include "core/stream/MemoryStream.h"
#include "support/MathExpect.h"
#include "support/FailingStream.h"
#include "support/StreamBytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>

namespace kv {
namespace {

using test::near;

using test::PI;
// The gap over tau is 1 / 0.5 = 2, so a stage covers about 86% of the way in one update.
const float ONE_STEP = 1.0f - std::exp(-2.0f); // tau 0.5, predecessor 1 s ahead

Quaternion aboutZ(float angle)
{
    return {0.0f, 0.0f, std::sin(angle * 0.5f), std::cos(angle * 0.5f)};
}

TEST(FloatSmoother, StageFollowsItsPredecessor)
{
    FloatSmoother smoother;
    smoother.resize(2, 0.5f, 0.0f);
    // The fields are tau, value and time. Stage 1 is left at value 0 and time 0.
    smoother.stages[0] = {0.5f, 1.0f, 1.0};
    smoother.update(1.0);
    EXPECT_NEAR(ONE_STEP, 0.8647f, 1e-4f);
    EXPECT_FLOAT_EQ(smoother.stages[1].value, ONE_STEP);
    // The time is blended too, from 0 towards 1, so the stage still counts as behind its
    // predecessor at the next update.
    EXPECT_NEAR(smoother.stages[1].time, ONE_STEP, 1e-6);
    EXPECT_FLOAT_EQ(smoother.output, ONE_STEP);
    smoother.release();
}

TEST(Smoothers, APredecessorBehindMovesNothing)
{
    FloatSmoother floats;
    floats.resize(2, 0.5f, 0.0f);
    floats.stages[0] = {0.5f, 1.0f, 1.0};
    // The gap is 1 - 2 = -1, which would give the weight 1 - exp(2), about -6.4, and throw the
    // stage away from its predecessor. Neither value nor time may change.
    floats.stages[1] = {0.5f, 0.0f, 2.0};
    floats.update(3.0);
    EXPECT_EQ(floats.stages[1].value, 0.0f);
    EXPECT_EQ(floats.stages[1].time, 2.0);
    floats.release();

    VectorSmoother vectors;
    vectors.resize(2, 0.5f, 0.0f);
    vectors.stages[0] = {0.5f, {1, 1, 1}, 1.0};
    vectors.stages[1] = {0.5f, {0, 0, 0}, 2.0};
    vectors.update(3.0);
    EXPECT_EQ(vectors.stages[1].value, (Vector3{}));
    EXPECT_EQ(vectors.stages[1].time, 2.0);
    vectors.release();

    QuadSmoother quads;
    quads.init(2);
    quads.reset(identityQuaternion(), 2.0);
    // reset put both stages at time 2; this takes only the input back to time 1.
    quads.setCurrent(aboutZ(1.0f), 1.0);
    quads.update(3.0);
    EXPECT_EQ(quads.stages[1].quaternion, identityQuaternion());
    EXPECT_EQ(quads.stages[1].time, 2.0);
    quads.release();
}

TEST(Smoothers, UndefinedWeightDoesNotPoisonTheStage)
{
    // tau 0 with the predecessor at the same time: 0 / 0.
    FloatSmoother smoother;
    smoother.resize(2, 0.0f, 0.0f);
    smoother.stages[0] = {0.0f, 1.0f, 1.0};
    smoother.stages[1] = {0.0f, 0.0f, 1.0};
    smoother.update(1.0);
    // The weight is NaN here. Once blended into a stage it would stay there through every later
    // update, so the stage must keep its old value and time.
    EXPECT_EQ(smoother.stages[1].value, 0.0f);
    EXPECT_EQ(smoother.stages[1].time, 1.0);
    smoother.release();
}

TEST(Smoothers, ResizeSpreadsTheTaus)
{
    QuadSmoother smoother;
    // The second argument is the first stage's tau and the third the step between stages: 0.1, 0.1
    // + 0.2, 0.1 + 2 × 0.2.
    smoother.resize(3, 0.1f, 0.2f);
    ASSERT_EQ(smoother.stages.size(), 3u);
    EXPECT_FLOAT_EQ(smoother.stages[0].tau, 0.1f);
    EXPECT_FLOAT_EQ(smoother.stages[1].tau, 0.3f);
    EXPECT_FLOAT_EQ(smoother.stages[2].tau, 0.5f);
    smoother.stages[0].quaternion = aboutZ(1.0f);
    // Resizing keeps the rotations of the stages that remain but sets their taus anew.
    smoother.resize(1, 2.0f, 0.0f);
    EXPECT_EQ(smoother.stages[0].quaternion, aboutZ(1.0f)) << "shrinking keeps the first stages";
    EXPECT_EQ(smoother.stages[0].tau, 2.0f);
    // A negative count acts as 0.
    smoother.resize(-4, 0.0f, 0.0f);
    EXPECT_TRUE(smoother.stages.empty());

    const float taus[] = {0.25f, 0.5f};
    // Two taus for three stages: the last one gets 0. The output starts as the identity, while new
    // stages hold all zeros, which is no rotation, so reset or setCurrent has to come before a
    // useful update.
    smoother.init(3, taus);
    EXPECT_EQ(smoother.output, identityQuaternion());
    ASSERT_EQ(smoother.stages.size(), 3u);
    EXPECT_EQ(smoother.stages[1].tau, 0.5f);
    EXPECT_EQ(smoother.stages[2].tau, 0.0f) << "no tau given";
    EXPECT_EQ(smoother.stages[2].quaternion, Quaternion{}) << "fresh stages are zero";
    smoother.release();
}

TEST(QuadSmoother, ResetThenUpdateHoldsTheRotation)
{
    QuadSmoother smoother;
    smoother.resize(3, 0.2f, 0.1f);
    const Quaternion q = aboutZ(0.7f);
    smoother.reset(q, 4.0);
    // All stages share one rotation and one time, so each gap is 0 and the update must leave every
    // bit as it was.
    smoother.update(4.0);
    for (const QuadStage& stage : smoother.stages) {
        EXPECT_EQ(stage.quaternion, q);
        EXPECT_EQ(stage.time, 4.0);
    }
    EXPECT_EQ(smoother.output, q);
    EXPECT_EQ(smoother.startTime, 4.0);
    EXPECT_TRUE(near(smoother.matrix, quaternionToMatrix3(q)));
    smoother.release();
}

TEST(QuadSmoother, CascadeSlerpsByTheStageWeight)
{
    QuadSmoother smoother;
    smoother.resize(2, 0.5f, 0.0f);
    smoother.reset(identityQuaternion(), 0.0);
    smoother.setCurrent(aboutZ(PI / 2), 1.0);
    smoother.update(1.0);
    // The turn covers 0.8647 of 90 degrees, about 78, along the arc between the two rotations.
    EXPECT_TRUE(near(smoother.output, aboutZ(PI / 2 * ONE_STEP)));
    EXPECT_NEAR(smoother.stages[1].time, ONE_STEP, 1e-6);
    // The matrix skips the smoothing, so right after an update it can be ahead of the output.
    EXPECT_TRUE(near(smoother.matrix, quaternionToMatrix3(aboutZ(PI / 2)))) << "the matrix is the input's";

    QuadSmoother single;
    single.resize(1, 0.5f, 0.0f);
    single.setCurrent(aboutZ(1.0f), 2.0);
    single.update(2.0);
    EXPECT_EQ(single.output, aboutZ(1.0f)) << "one stage passes straight through";
    single.release();

    QuadSmoother empty;
    empty.output = aboutZ(0.3f);
    // Without stages there is no last one to copy from.
    empty.update(1.0);
    EXPECT_EQ(empty.output, aboutZ(0.3f)) << "no stages: the output stays";
    smoother.release();
}

TEST(QuadSmoother, ReadRestartsEveryStageAtTheOutput)
{
    QuadSmoother source;
    source.resize(3, 0.1f, 0.1f);
    source.reset(aboutZ(0.2f), 1.0);
    source.setCurrent(aboutZ(1.4f), 2.0);
    source.update(2.0);
    // Make the last stage differ from the output, so that the checks below can tell which of the
    // two read uses.
    source.stages[2].quaternion = aboutZ(-1.0f);
    MemoryStream stream;
    // Start time, matrix, output and count take 64 bytes, the three stages 96: 160 in all.
    ASSERT_EQ(source.write(stream), 8 + 36 + 16 + 4 + 3 * 32);

    stream.setPosition(0);
    QuadSmoother read;
    ASSERT_EQ(read.read(stream), stream.size());
    ASSERT_EQ(read.stages.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(read.stages[i].quaternion, source.output) << i;
        // Stored stage times are not brought back: -1 replaces them, as it does the start time,
        // while each tau and the matrix survive.
        EXPECT_EQ(read.stages[i].time, -1.0) << i;
        EXPECT_EQ(read.stages[i].tau, source.stages[i].tau) << i;
    }
    EXPECT_EQ(read.startTime, -1.0);
    EXPECT_EQ(read.matrix, source.matrix);
    source.release();
    read.release();
}

TEST(QuadSmoother, MalformedRecords)
{
    QuadSmoother source;
    source.resize(2, 0.5f, 0.0f);
    source.reset(aboutZ(0.5f), 1.0);
    MemoryStream good;
    EXPECT_GE(source.write(good), 0);
    source.release();
    const std::string bytes = test::contentsOf(good);
    // The count lies at byte 60, after the start time, matrix and output.
    constexpr size_t countAt = 8 + 36 + 16;

    // Replaces only the four bytes of the count, so the rest of the record stays valid.
    auto withCount = [&](int32_t count) {
        std::string b = bytes;
        std::memcpy(b.data() + countAt, &count, 4);
        return b;
    };
    // The count is checked against the bytes left before any stage is read. Two stages need 64
    // bytes, so 63 are refused, and so are three stages with 64. The largest count times 32 would
    // wrap to -32 in 32 bits, so the check must not be done in that width.
    const struct {
        std::string bytes;
        int32_t expected;
        const char* message;
        const char* what;
    } cases[] = {
        {{}, -1, "Can't read QuadSmoother: stream data truncated or broken", "empty"},
        {bytes.substr(0, countAt + 2), -1,
         "Can't read QuadSmoother: stream data truncated or broken", "count cut"},
        {bytes.substr(0, bytes.size() - 1), -1, "Can't read QuadSmoother: invalid element count 2",
         "last stage short: the count does not fit"},
        {withCount(-1), -1, "Can't read QuadSmoother: invalid element count -1", "negative count"},
        {withCount(3), -1, "Can't read QuadSmoother: invalid element count 3", "more stages than data"},
        {withCount(0x7FFFFFFF), -1, "Can't read QuadSmoother: invalid element count 2147483647", "hostile count"},
    };
    for (const auto& c : cases) {
        ScopedLogger log;
        MemoryStream stream = test::memoryStreamOf(c.bytes);
        QuadSmoother smoother;
        // Give the target a tau and an output of its own, to show that a refused record changes
        // neither.
        smoother.resize(1, 9.0f, 0.0f);
        smoother.output = aboutZ(2.0f);
        EXPECT_EQ(smoother.read(stream), c.expected) << c.what;
        ASSERT_EQ(smoother.stages.size(), 1u) << c.what << ": unchanged";
        EXPECT_EQ(smoother.stages[0].tau, 9.0f) << c.what;
        EXPECT_EQ(smoother.output, aboutZ(2.0f)) << c.what;
        EXPECT_EQ(log->lastText(), c.message) << c.what;
        smoother.release();
    }

    // A stage field that fails to read passes its result on.
    ScopedLogger log;
    // Reads: startTime, matrix, output, count, then two fields of stage 0.
    test::FailingStream failing(bytes, 1 + 9 + 4 + 1 + 2, -9);
    QuadSmoother smoother;
    // The stream's own code comes back, not the -1 used for a record that is too short.
    EXPECT_EQ(smoother.read(failing), -9);
    // The count was accepted and stage 0 partly read, yet no stage is left behind.
    EXPECT_TRUE(smoother.stages.empty());
    EXPECT_EQ(log->lastText(), "Can't read QuadSmoother: stream data truncated or broken");
}

TEST(VectorSmoother, UnsetTimesTakeTheUpdateTime)
{
    VectorSmoother smoother;
    smoother.resize(2, 1.0f, 0.0f);
    smoother.stages[0].value = {1, 2, 3};
    // In this smoother a stage time of 0 means unset. Both times count as 5 here, so the gap and
    // the weight are 0; the float smoother above takes 0 as a real time.
    smoother.update(5.0);
    EXPECT_EQ(smoother.stages[1].time, 5.0) << "unset stage time seeded";
    EXPECT_EQ(smoother.stages[1].value, (Vector3{})) << "an unset predecessor reads as now: no lag to follow";
    EXPECT_EQ(smoother.stages[0].time, 0.0) << "the predecessor itself is not changed";

    smoother.stages[0].time = 6.0;
    // Now the predecessor is at 6 and stage 1 at 5: a gap of 1 over a tau of 1 gives the weight
    // 0.632.
    smoother.update(6.0);
    const float w = 1.0f - std::exp(-1.0f);
    EXPECT_TRUE(near(smoother.output, Vector3{1, 2, 3} * w));
    smoother.release();
}

TEST(VectorSmoother, RecordRoundTripLeavesTimesUnset)
{
    VectorSmoother source;
    source.resize(3, 0.3f, 0.3f);
    source.reset({1, 2, 3}, 2.5);
    // Differs from the reset time, so the check after reading shows that this field is the one
    // stored.
    source.time = 7.0;
    MemoryStream stream;
    ASSERT_EQ(source.write(stream), 8 + 12 + 4 + 3 * 24);
    stream.setPosition(0);

    VectorSmoother read;
    ASSERT_EQ(read.read(stream), 8 + 12 + 4 + 3 * 24);
    EXPECT_EQ(read.time, 7.0);
    EXPECT_EQ(read.output, (Vector3{1, 2, 3}));
    ASSERT_EQ(read.stages.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(read.stages[i].value, (Vector3{1, 2, 3}));
        EXPECT_EQ(read.stages[i].tau, source.stages[i].tau);
        // Zero leaves the times unset, so the next update starts them at its own time;
        // QuadSmoother uses -1 after a read.
        EXPECT_EQ(read.stages[i].time, 0.0);
    }

    ScopedLogger log;
    const std::string whole = test::contentsOf(stream);
    // Ten bytes less leave 62 for three stages of 24, which need 72, so the count is refused and
    // no stage is made.
    MemoryStream cut = test::memoryStreamOf(whole.substr(0, whole.size() - 10));
    VectorSmoother broken;
    EXPECT_EQ(broken.read(cut), -1);
    EXPECT_TRUE(broken.stages.empty());
    EXPECT_EQ(log->lastText(), "Can't read VectorSmoother: invalid element count 3");
    source.release();
    read.release();
}

TEST(Smoothers, DestroyingStagesLeftIsReported)
{
    // Each temporary dies at the end of its statement while it still has a stage, so the
    // destructor's report is the last text logged.
    const struct {
        const char* message;
        void (*destroyWithStages)();
    } cases[] = {
        {"Release quad smooth before destructor call", [] { QuadSmoother().resize(1, 0, 0); }},
        {"Release vector smoother before destructor call", [] { VectorSmoother().resize(1, 0, 0); }},
        {"Release float smooth before destructor", [] { FloatSmoother().resize(1, 0, 0); }},
    };
    for (const auto& c : cases) {
        // Must exist before the smoother is destroyed, or the report would go elsewhere.
        ScopedLogger log;
        c.destroyWithStages();
        EXPECT_EQ(log->lastText(), c.message);
    }
    // The inner block ends the smoother's life before the records are counted; after release its
    // destructor must log nothing.
    ScopedLogger log;
    {
        QuadSmoother released;
        released.resize(2, 0, 0);
        released.release();
    }
    EXPECT_EQ(log->recordCount(), 0);
}

// The look after one step from level, looking down -z (rows X, Y, Z).
Matrix3 lookAfter(float dx, float dy)
{
    Matrix3 look = Matrix3::identity();
    QuadStage stage;
    turnLookOrientation(look, stage, dx, dy, 3.0);
    // The stage receives the time passed in and the same orientation as the matrix, so it can feed
    // a smoother directly.
    EXPECT_EQ(stage.time, 3.0);
    EXPECT_TRUE(near(quaternionToMatrix3(stage.quaternion), look));
    return look;
}

TEST(LookOrientation, PitchStepIsClampedTo25)
{
    EXPECT_TRUE(near(lookAfter(0, 40), lookAfter(0, 25)));
    EXPECT_TRUE(near(lookAfter(0, -400), lookAfter(0, -25)));
    // Shows that the tolerance is fine enough to tell 20 from 25; otherwise the two checks above
    // would prove little.
    EXPECT_FALSE(near(lookAfter(0, 20), lookAfter(0, 25)));
    // 25 units pitch by 0.25 radians.
    EXPECT_NEAR(lookAfter(0, 25).row[2].y, -std::sin(0.25f), 1e-5f);
}

TEST(LookOrientation, TurnAboutTheWorldUp)
{
    // dx × -0.01 radians: -50π units turn a quarter about +y.
    const Matrix3 look = lookAfter(-50.0f * PI, 0);
    EXPECT_TRUE(near(look.row[0], {0, 0, -1}, 1e-4f));
    EXPECT_TRUE(near(look.row[1], {0, 1, 0}, 1e-4f));
    // Z points backwards from the view, so the look itself swings from -z to -x.
    EXPECT_TRUE(near(look.row[2], {1, 0, 0}, 1e-4f));
}

TEST(LookOrientation, PitchStaysWithinItsLimitsAndTheLookUpright)
{
    for (const float dy : {25.0f, -25.0f}) {
        Matrix3 look = Matrix3::identity();
        QuadStage stage;
        // Forty steps of 0.25 radians would add up to 10, more than a full turn. From level, five
        // steps reach a sine of 0.949 and a sixth would give 0.997, so the limit has to act early
        // in the loop. The sideways 3 mixes heading into each step.
        for (int i = 0; i < 40; ++i) {
            turnLookOrientation(look, stage, 3.0f, dy, i);
            EXPECT_LT(std::fabs(look.row[2].y), 0.98f) << dy << " step " << i;
            EXPECT_NEAR(look.row[0].y, 0.0f, 1e-5f) << "X stays level";
            // Many small turns multiply rounding errors, so unit length and right angles are
            // checked at every step, not just at the end.
            EXPECT_NEAR(length(look.row[1]), 1.0f, 1e-5f);
            EXPECT_NEAR(dot(look.row[0], look.row[2]), 0.0f, 1e-5f);
        }
    }
}

} // namespace
} // namespace kv
