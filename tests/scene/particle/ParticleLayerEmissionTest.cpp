// Emission of a particle layer: how many points a cycle owes and when they
// come out, the sub-steps of the emitter, the point limit and the ways of
// making room, and the choices each point is born with.
#include "scene/particle/ParticleLayerFixture.h"

#include <cmath>

namespace kv {
namespace {

// Drives one particle layer either through whole frames, with run and update, or through direct
// calls such as emit, replacePoints and setScale, then checks the points, live count and cycle it
// leaves behind. loadEffect has to come first: it parses the text into the owner's effect and
// initialises the layer from it, after which data() edits that same effect in place. The owner
// outlives a reload within a test, so its counters carry over from one case to the next. Where a
// lifetime of 100 seconds is given, no point dies during the test and the number of points equals
// the number of births.
class ParticleLayerEmissionTest : public test::ParticleLayerFixture {};

constexpr const char* ONE_SHOT =
    "type system\n"
    "layer burst\n"
    "  period 2\n"
    "  emission-a 0 0 1 10\n"
    "  emission-b 0 0 1 10\n"
    "  life-a 100\n"
    "  life-b 100\n"
    "  max-points 1000\n";

TEST_F(ParticleLayerEmissionTest, AOneShotCycleEmitsItsCumulativeCountOnceUntilReset)
{
    // The 25 frames of 0.1 s pass the 2 s period by half a second, so the cycle has ended by the
    // time the count is read.
    loadEffect(ONE_SHOT);
    run(2.5, 0.1);
    EXPECT_EQ(layer.points.size(), 20u) << layer.cycle.accumulator;
    EXPECT_EQ(layer.liveCount, 20);
    EXPECT_EQ(layer.cycle.running, 0);
    run(2.0, 0.1);
    EXPECT_EQ(layer.points.size(), 20u) << "a stopped cycle emits nothing more";

    // Unlike restartCycle, reset also drops the points, so the second run counts from zero and
    // reaches 20 again, not 40.
    layer.reset(test::frameOf(0.0));
    EXPECT_TRUE(layer.points.empty());
    run(2.5, 0.1);
    EXPECT_EQ(layer.points.size(), 20u);
}

TEST_F(ParticleLayerEmissionTest, RestartingTheCycleKeepsThePoints)
{
    loadEffect(ONE_SHOT);
    run(2.5, 0.1);
    ASSERT_EQ(layer.cycle.running, 0);
    // Sets the cycle running again without touching the 20 points already out; the next run adds a
    // second 20 beside them.
    layer.restartCycle();
    EXPECT_EQ(layer.points.size(), 20u);
    EXPECT_EQ(layer.cycle.running, 1);
    run(2.5, 0.1);
    EXPECT_EQ(layer.points.size(), 40u);
}

TEST_F(ParticleLayerEmissionTest, ALoopingCycleStartsAgain)
{
    // The appended line lands inside the burst layer because that is the last layer of the text.
    // The run covers two periods of 2 s and one frame more, hence 2 x 20 points, with one point of
    // slack for what the third cycle may already have emitted.
    loadEffect(std::string(ONE_SHOT) + "  loop\n");
    run(4.05, 0.05);
    EXPECT_NEAR(static_cast<double>(layer.points.size()), 40.0, 1.0);
    EXPECT_EQ(layer.cycle.running, 1);
}

TEST_F(ParticleLayerEmissionTest, SubStepsFollowThePeriodAndTheTimeScale)
{
    // Every sub-step of a dense emission emits, so the emitted marks count
    // the sub-steps of one frame.
    struct Case {
        const char* period;
        const char* timeScale;
        int32_t subSteps;
    };
    // The frame is 0.1 s long: 0.1 / 0.005 gives 20 sub-steps and 0.1 / 0.01 gives 10. At time
    // scale 2 the frame covers 0.2 s of layer time in steps of 0.02 s, which is 10 again.
    const Case cases[] = {
        {"0.5", "1", 20}, // 0.005 s
        {"3", "1", 10},   // 0.01 s
        {"3", "2", 10},   // twice as long, on twice the time
    };
    for (const Case& c : cases) {
        loadEffect(std::string("type system\nlayer dense\n  period ") + c.period + "\n  time-scale " + c.timeScale +
                   "\n  emission-a 0 0 1 100000\n  emission-b 0 0 1 100000\n  life-a 100\n  life-b 100\n"
                   "  max-points 100000\n  loop\n");
        // The limit in the settings is raised to match the layer's own max-points. The fixture
        // puts the default settings back after the test.
        particleSettings().maxLayerPoints = 100000;
        // Loading an effect leaves the owner's counters alone, so without this the marks of the
        // previous case would be added in.
        owner.emittedMarks = 0;
        (void)layer.update(*owner.effect, test::frameOf(0.1), true);
        EXPECT_EQ(owner.emittedMarks, c.subSteps) << "period " << c.period << " time scale " << c.timeScale;
    }
}

TEST_F(ParticleLayerEmissionTest, APeriodOfZeroOrLessIsHeldAtTheShortestPeriod)
{
    // A period of no length made sub-steps of no length: the frame never ended.
    for (const char* period : {"0", "-1", "0.1 5"}) {
        loadEffect(std::string("type system\nlayer flat\n  loop\n  period ") + period +
                   "\n  emission-a 0 0 1 1\n  life-a 1\n  life-b 1\n  max-points 100\n");
        (void)layer.update(*owner.effect, test::frameOf(0.1), true);
        EXPECT_GE(layer.cycle.period, ParticleLayerState::MIN_PERIOD) << period;
        EXPECT_TRUE(std::isfinite(layer.cycle.phase)) << period;
    }
}

TEST_F(ParticleLayerEmissionTest, AtTheLimitWithoutReplacementPointsAreOwedUpToAThousand)
{
    // With replacement off, a full layer keeps a debt in the accumulator instead of making room.
    // The first 800 are owed whole; the next 800 would make 1600 and are cut to MAX_OWED. emit
    // still returns true when no point comes out.
    loadEffect("type system\nlayer full\n  life-a 100\n  life-b 100\n  max-points 1000\n  replace none\n");
    EXPECT_TRUE(layer.emit(1000));
    EXPECT_EQ(layer.points.size(), 1000u);
    EXPECT_EQ(layer.cycle.accumulator, 0.0);
    EXPECT_TRUE(layer.emit(800));
    EXPECT_EQ(layer.cycle.accumulator, 800.0);
    EXPECT_TRUE(layer.emit(800));
    EXPECT_EQ(layer.cycle.accumulator, ParticleLayerState::MAX_OWED);
    EXPECT_EQ(layer.points.size(), 1000u);

    // Room frees: the owed points come out at the next emission.
    layer.points.resize(990);
    // Resizing the vector directly does not change the live count, so both are set together. Ten
    // places are free, and ten points come out however many are owed.
    layer.liveCount = 990;
    EXPECT_TRUE(layer.emit(800));
    EXPECT_EQ(layer.points.size(), 1000u);
}

TEST_F(ParticleLayerEmissionTest, MakingRoomFollowsTheReplaceMethod)
{
    // replacePoints is asked to remove `over` points and returns `owed`, the number it still could
    // not make room for. With ages 0.5, 0, 0 and two to remove, oldest takes the aged point,
    // returns 1 and leaves 2. Random returns 0 even when asked for four of a single point.
    struct Case {
        int32_t method;
        std::vector<float> ages;
        int32_t over;
        int32_t owed;
        size_t left;
        const char* what;
    };
    const Case cases[] = {
        {PARTICLE_REPLACE_NONE, {0.5f, 0.2f, 0.9f}, 2, 2, 3, "none removes nothing"},
        {PARTICLE_REPLACE_OLDEST, {0.0f, 0.0f, 0.0f}, 2, 2, 3, "points just born are never replaced"},
        {PARTICLE_REPLACE_OLDEST, {0.5f, 0.0f, 0.0f}, 2, 1, 2, "only the aged point goes"},
        {PARTICLE_REPLACE_OLDEST, {0.5f, 0.2f, 0.9f}, 2, 0, 1, "the two oldest go"},
        {PARTICLE_REPLACE_RANDOM, {0.5f, 0.2f, 0.9f}, 2, 0, 1, "random removes as many"},
        {PARTICLE_REPLACE_RANDOM, {0.5f}, 4, 0, 0, "no more than there are"},
    };
    for (const Case& c : cases) {
        // Initialising the layer again also empties it, so a case starts without the points its
        // predecessor left.
        loadEffect("type system\nlayer room\n  life-a 1\n  life-b 1\n");
        data().limits.replaceMethod = c.method;
        for (float age : c.ages) {
            layer.points.emplace_back().age = age;
            ++layer.liveCount;
        }
        EXPECT_EQ(layer.replacePoints(c.over), c.owed) << c.what;
        EXPECT_EQ(layer.points.size(), c.left) << c.what;
        EXPECT_EQ(layer.liveCount, static_cast<int32_t>(c.left)) << c.what;
        // Of the ages 0.5, 0.2 and 0.9 the two highest go and 0.2 stays. The survivor is checked
        // for oldest alone, since under random it depends on the draw.
        if (c.method == PARTICLE_REPLACE_OLDEST && c.left == 1) {
            EXPECT_FLOAT_EQ(layer.points[0].age, 0.2f) << c.what;
        }
    }
}

TEST_F(ParticleLayerEmissionTest, AnUnknownReplaceMethodIsLoggedAndTheLimitIsPassed)
{
    loadEffect("type system\nlayer odd\n  life-a 1\n  life-b 1\n  max-points 1\n");
    data().limits.replaceMethod = 7;
    // Three points asked of an empty layer stop at the limit of one. The second call finds the
    // layer full, logs the unknown method and lets its point through, so two points stand against
    // a limit of one.
    EXPECT_TRUE(layer.emit(3));
    EXPECT_EQ(layer.points.size(), 1u);
    EXPECT_TRUE(layer.emit(1));
    EXPECT_EQ(log->lastText(), "Invalid replace method in particle layer odd");
    EXPECT_EQ(layer.points.size(), 2u);
}

TEST_F(ParticleLayerEmissionTest, ALifetimeOfZeroAtThePhaseEmitsNothing)
{
    // The text gives no life-a or life-b. Here emit returns false, whereas a layer that is merely
    // full returns true.
    loadEffect("type system\nlayer stillborn\n  max-points 10\n");
    EXPECT_FALSE(layer.emit(3));
    EXPECT_TRUE(layer.points.empty());
    EXPECT_EQ(layer.liveCount, 0);
}

TEST_F(ParticleLayerEmissionTest, EmissionPositionsScaleTheLimitAndPlaceThePoints)
{
    loadEffect("type system\nlayer trail\n  life-a 1\n  life-b 1\n  max-points 2\n  shape point\n");
    owner.positions = {{1.0f, 0.0f, 0.0f}, {0.0f, 2.0f, 0.0f}, {0.0f, 0.0f, 3.0f}};
    owner.factor = 1.0f;
    // Limit 2 x 3 positions; count 2 x 3.
    EXPECT_TRUE(layer.emit(2));
    ASSERT_EQ(layer.points.size(), 6u);
    const Vector3 expected[] = {{1.0f, 0.0f, 0.0f}, {0.0f, 2.0f, 0.0f}, {0.0f, 0.0f, 3.0f}};
    // Points take the positions in turn, so points 0 and 3 share the first one. The point shape
    // adds no spread, which is why exact equality holds.
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(layer.points[i].local, expected[i % 3]) << i;
}

TEST_F(ParticleLayerEmissionTest, ABornPointTakesTheLayersChoices)
{
    // Both corners of the box are 1 2 3, so the random position inside it can only be that point;
    // the offset then raises it to 1 3 3.
    loadEffect("type system\nlayer born\n  life-a 2\n  life-b 2\n  shape box 1 2 3 1 2 3\n  offset 0 1 0\n"
               "  velocity-x 4\n  world-points\n  max-points 10\n  frames 4 0.25\n  columns 2 0.5\n  size-multiplier 2\n");
    // Pose and scale are set before emit because the point records them at birth. Its local
    // position stays free of the owner's 10 along x, which is kept in birthPose beside the scaled
    // rotation.
    owner.place(PoseMatrix::translation({10.0f, 0.0f, 0.0f}));
    (void)layer.setScale({1.0f, 1.0f, 1.0f});
    EXPECT_TRUE(layer.emit(1));
    ASSERT_EQ(layer.points.size(), 1u);
    const ParticlePoint& point = layer.points[0];
    EXPECT_FLOAT_EQ(point.lifeRate, 0.5f);
    EXPECT_EQ(point.local, (Vector3 {1.0f, 3.0f, 3.0f}));
    EXPECT_EQ(point.velocity, (Vector3 {4.0f, 0.0f, 0.0f}));
    EXPECT_EQ(point.acceleration, (Vector3 {0.0f, -1.0f, 0.0f}));
    EXPECT_FLOAT_EQ(point.birthPose.rotation.row[0].x, 2.0f);
    EXPECT_EQ(point.birthPose.origin, (Vector3 {10.0f, 0.0f, 0.0f}));
    // The mean of the three scales, 2 each, taken with the factor 0.3333. An exact third would
    // give 2.0 and fall outside the tolerance of EXPECT_FLOAT_EQ.
    EXPECT_FLOAT_EQ(point.sizeScale, 2.0f * 3.0f * 0.3333f);
    // Compared without its sign, so a point whose texture runs backwards across the quad passes as
    // well.
    EXPECT_FLOAT_EQ(std::fabs(point.texWidth), 0.5f);
    EXPECT_FLOAT_EQ(point.texHeight, 0.25f);
    EXPECT_EQ(point.frameDirection, 1.0f);
}

TEST_F(ParticleLayerEmissionTest, FrameAndColumnCountsBelowOneCountAsOne)
{
    // Counts of 0 divided the column and start-frame picks by zero.
    loadEffect("type system\nlayer zero\n  life-a 1\n  life-b 1\n  frame-mode rate\n  frame-rate 3 3\n"
               "  random-start-frame\n  max-points 10\n");
    // The zeros are written into the loaded effect before emit, because the picks are made as the
    // points are born.
    data().frames.frameCount = 0;
    data().frames.columns = 0;
    EXPECT_TRUE(layer.emit(4));
    ASSERT_EQ(layer.points.size(), 4u);
    // A step of 0.3 s stays well inside the 1 s lifetime, so the loop below still has points to
    // check. With one frame, the position has to remain in the range from 0 up to but not
    // including 1.
    layer.stepPoints(test::frameOf(0.3), true);
    for (const ParticlePoint& point : layer.points) {
        EXPECT_EQ(point.frameOffset, 0.0f);
        EXPECT_GE(point.framePosition, 0.0f);
        EXPECT_LT(point.framePosition, 1.0f);
    }
}

TEST_F(ParticleLayerEmissionTest, ScaleTakesTheSizeMultiplier)
{
    loadEffect("type system\nlayer big\n  size-multiplier 2\n");
    EXPECT_TRUE(layer.setScale({1.0f, 1.0f, 1.0f}));
    // scale holds the product with the multiplier, while baseScale keeps the value as it was
    // passed in.
    EXPECT_EQ(layer.scale, (Vector3 {2.0f, 2.0f, 2.0f}));
    EXPECT_EQ(layer.baseScale, (Vector3 {1.0f, 1.0f, 1.0f}));

    // Without effect data there is no multiplier to read: setScale stores the raw value but
    // reports false.
    owner.effect.reset();
    EXPECT_FALSE(layer.setScale({3.0f, 1.0f, 1.0f}));
    EXPECT_EQ(layer.scale, (Vector3 {3.0f, 1.0f, 1.0f}));
    EXPECT_EQ(layer.layerData(), "invalid");
}

TEST_F(ParticleLayerEmissionTest, ResetStartsAFreshCycleAndABillboardGetsItsPoint)
{
    loadEffect("type billboard\nlayer glow\n  colour 1 0.5 0.25 1\n");
    // The billboard has its point straight after init, before any update or emission.
    ASSERT_EQ(layer.points.size(), 1u);
    EXPECT_TRUE(layer.hasFlag(PARTICLE_LAYER_ACTIVE));
    EXPECT_FALSE(layer.hasFlag(PARTICLE_LAYER_FOLLOWS_EMITTER));
    EXPECT_EQ(layer.cycle.running, 1);
    EXPECT_EQ(layer.cycle.period, -1.0);

    owner.place(PoseMatrix::translation({0.0f, 5.0f, 0.0f}));
    // The update of a billboard fails without a camera, so one is supplied 10 units in front of
    // the owner, at the same height.
    owner.hasCamera = true;
    owner.camera.position = {0.0f, 5.0f, 10.0f};
    EXPECT_TRUE(layer.update(*owner.effect, test::frameOf(0.1), true));
    EXPECT_EQ(layer.points[0].worldPosition, (Vector3 {0.0f, 5.0f, 0.0f}));
    EXPECT_EQ(layer.points[0].colour, (std::array<float, 4> {1.0f, 0.5f, 0.25f, 1.0f}));

    owner.hasCamera = false;
    EXPECT_FALSE(layer.update(*owner.effect, test::frameOf(0.1), true)) << "a billboard faces a camera";
}

} // namespace
} // namespace kv
