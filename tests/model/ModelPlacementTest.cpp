// Placing a model: the change threshold that marks its dirty flags, the
// scale and direction, renaming, showing and hiding, teleporting, the main
// character mark, physics without a physics scene and the pose blend.
#include "ModelTestSupport.h"

#include "core/time/CurrentTime.h"
#include "model/ModelPose.h"

#include <cmath>

namespace kv::test {
namespace {

// The flags a real move sets on a registered model. For an unregistered one, with a pvsIndex of
// -1, the PVS flag stays out of the set.
constexpr uint32_t DIRTY = ModelFlag::PVS_PENDING | ModelFlag::RELIGHT_PENDING | ModelFlag::LIGHTS_PENDING |
    ModelFlag::PHYSICS_BONES_PENDING | ModelFlag::POSE_CHANGED;

// Adds the first amount to all twelve numbers of the pose and the second to the x of the origin
// alone, so a test can spread a change thinly or put it in one place.
PoseMatrix moved(const PoseMatrix& pose, float every, float origin)
{
    PoseMatrix out = pose;
    for (int axis = 0; axis < 3; ++axis)
        for (int i = 0; i < 3; ++i)
            out.rotation.row[axis][i] += every;
    out.origin += Vector3 {every + origin, every, every};
    return out;
}

// Dividing by the length of a zero axis would leave NaN or infinity in the pose, and an equality
// check on a few numbers could miss it. This looks at all twelve.
bool finite(const PoseMatrix& pose)
{
    for (int axis = 0; axis < 3; ++axis)
        for (int i = 0; i < 3; ++i)
            if (!std::isfinite(pose.rotation.row[axis][i]))
                return false;
    return std::isfinite(pose.origin.x) && std::isfinite(pose.origin.y) && std::isfinite(pose.origin.z);
}

// The threshold is applied to single numbers, not to their sum: twelve changes of 0.0005 add up to
// 0.006 and mark nothing, while one change of 0.002 marks the model. The return value tells
// whether flags were set, not whether the pose was stored, since both the pose and its inverse
// follow even the smallest move.
TEST_F(ModelObjectTest, OnlyAMoveBeyondTheThresholdMarksTheModel)
{
    const struct {
        const char* what;
        float every;
        float origin;
        int32_t pvsIndex;
        bool changed;
        uint32_t marked;
    } cases[] = {
        {"0.0005 in every number", 0.0005f, 0.0f, 0, false, 0},
        {"0.002 in one origin component, registered", 0.0f, 0.002f, 0, true, DIRTY},
        {"0.002 in one origin component, unregistered", 0.0f, 0.002f, -1, true, DIRTY & ~ModelFlag::PVS_PENDING},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto model = modelWith("barrel", {"body"});
        model->pvsIndex = c.pvsIndex;
        // The flags under test may already be set on a new model, so they are cleared to make a
        // fresh mark visible.
        model->flags &= ~DIRTY;
        const uint32_t before = model->flags;
        const PoseMatrix target = moved(model->ownPose(), c.every, c.origin);
        EXPECT_EQ(model->setPose(target), c.changed);
        // Equality with the earlier flags also shows that no unrelated flag is touched.
        EXPECT_EQ(model->flags, before | c.marked);
        EXPECT_EQ(model->ownPose().origin, target.origin) << "copied either way";
        EXPECT_EQ(model->inversePose().origin, target.inverse().origin);
    }
}

TEST_F(ModelObjectTest, AnAxisWithoutLengthOrADirectionWithoutAHorizontalPartKeepsThePose)
{
    const auto model = modelWith("barrel", {"body"});
    const PoseMatrix start = PoseMatrix::translation({1.0f, 2.0f, 3.0f});
    (void)model->setPose(start);
    PoseMatrix flat = start;
    // An axis of zero length has no direction to normalise, so the whole pose is refused.
    flat.rotation.row[1] = Vector3 {};
    PoseMatrix out;
    EXPECT_FALSE(model->setScaledPose(flat, out));
    // Straight up and zero both leave nothing once the vertical part is dropped, so there is no
    // heading to take.
    EXPECT_FALSE(model->setDirection({0.0f, 1.0f, 0.0f}));
    EXPECT_FALSE(model->setDirection({0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(model->ownPose().origin, start.origin);
    EXPECT_EQ(model->ownPose().rotation.row[0], start.rotation.row[0]);
    EXPECT_EQ(model->scale(), (Vector3 {1.0f, 1.0f, 1.0f}));
    EXPECT_TRUE(finite(model->ownPose()) && finite(model->inversePose()));

    // The height of 5 is ignored and the rest is brought to unit length, so the first axis becomes
    // (0, 0, -1). The third is the cross product of the first with the vertical axis, (1, 0, 0),
    // which keeps the pose right-handed.
    ASSERT_TRUE(model->setDirection({0.0f, 5.0f, -2.0f}));
    EXPECT_EQ(model->ownPose().rotation.row[0], (Vector3 {0.0f, 0.0f, -1.0f}));
    EXPECT_EQ(model->ownPose().rotation.row[2], (Vector3 {1.0f, 0.0f, 0.0f}));
    EXPECT_TRUE(Model::isRightHanded(model->ownPose()));
    // The facing pose is the same placement turned by a quarter: its first axis is the model's
    // third, and its third is the model's first reversed.
    PoseMatrix facing;
    model->facingPose(facing);
    EXPECT_EQ(facing.rotation.row[0], model->ownPose().rotation.row[2]);
    EXPECT_EQ(facing.rotation.row[2], -model->ownPose().rotation.row[0]);
}

// A quarter of the way from zero to (4, 8, -4) is (1, 2, -1), and a weight of 1 has to land
// exactly on the second pose.
TEST_F(ModelObjectTest, BlendingWeighsTheOriginAsTheAxes)
{
    const PoseMatrix a = PoseMatrix::translation({0.0f, 0.0f, 0.0f});
    const PoseMatrix b = PoseMatrix::translation({4.0f, 8.0f, -4.0f});
    PoseMatrix out;
    blendPoses(out, a, b, 0.25f);
    EXPECT_EQ(out.origin, (Vector3 {1.0f, 2.0f, -1.0f}));
    blendPoses(out, a, b, 1.0f);
    EXPECT_EQ(out.origin, b.origin);
}

// Length and direction are blended apart. The plain mean of the first axes, (0.5, 0, -1.5), is
// only about 1.58 long, so it is stretched to the mean length of 2, which gives (0.632, 0,
// -1.897). Without that step a model would shrink in the middle of a turn.
TEST_F(ModelObjectTest, BlendingKeepsEachAxisLengthAndTurnsItsDirection)
{
    const float quarter = 1.5707964f;
    PoseMatrix turned {PoseMatrix::fromAxisAngle(quarter, {0.0f, 1.0f, 0.0f}), {0.0f, 0.0f, 0.0f}};
    turned.rotation.row[0] = turned.rotation.row[0] * 3.0f;
    // The third axis runs from 1 to -2. At a weight of 0.25 the sum is 0.75 - 0.5 = 0.25, still
    // positive, with a length of 0.75 + 0.5 = 1.25. At 0.75 the sum is negative and the length is
    // 0.25 + 1.5 = 1.75.
    PoseMatrix opposite = PoseMatrix::identity();
    opposite.rotation.row[2] = Vector3 {0.0f, 0.0f, -2.0f};
    // With equal lengths the half-way sum is exactly zero and gives no direction, so the blend has
    // to fall back on the second pose's axis instead of dividing by zero.
    PoseMatrix reversed = PoseMatrix::identity();
    reversed.rotation.row[2] = Vector3 {0.0f, 0.0f, -1.0f};
    const struct {
        const char* what;
        PoseMatrix b;
        float t;
        int axis;
        Vector3 expected;
    } cases[] = {
        // Half-way between x (length 1) and -z (length 3): along (0.5, 0, -1.5),
        // length 2.
        {"a quarter turn with the first axis scaled", turned, 0.5f, 0, Vector3 {0.6324555f, 0.0f, -1.8973666f}},
        {"an unchanged axis keeps its length", turned, 0.5f, 1, Vector3 {0.0f, 1.0f, 0.0f}},
        {"opposite axes half-way keep the nearer end", opposite, 0.25f, 2, Vector3 {0.0f, 0.0f, 1.25f}},
        {"opposite axes past half-way", opposite, 0.75f, 2, Vector3 {0.0f, 0.0f, -1.75f}},
        {"opposite axes exactly half-way", opposite, 0.5f, 2, Vector3 {0.0f, 0.0f, -1.5f}},
        {"opposite axes of one length cancel: the far end's direction", reversed, 0.5f, 2, Vector3 {0.0f, 0.0f, -1.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PoseMatrix out;
        blendPoses(out, PoseMatrix::identity(), c.b, c.t);
        EXPECT_TRUE(finite(out));
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(out.rotation.row[c.axis][i], c.expected[i], 1e-5f) << i;
    }
}

// Unlike setScaledPose, create doesn't give up the whole placement when an axis has no length. It
// takes the origin and keeps the axes and scale the model had, so the turn of 0.5 set beforehand
// must survive.
TEST_F(ModelObjectTest, CreatingFromADegeneratePlacementKeepsTheAxesAndScaleAndTakesTheOrigin)
{
    const auto model = modelWith("barrel", {"body"});
    PoseMatrix start {PoseMatrix::fromAxisAngle(0.5f, {0.0f, 1.0f, 0.0f}), {1.0f, 2.0f, 3.0f}};
    (void)model->setPose(start);
    PoseMatrix flat = PoseMatrix::translation({7.0f, 8.0f, 9.0f});
    flat.rotation.row[1] = Vector3 {};
    (void)model->create(flat, 0, nullptr);
    EXPECT_EQ(model->ownPose().origin, flat.origin);
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_EQ(model->ownPose().rotation.row[axis], start.rotation.row[axis]) << axis;
    EXPECT_EQ(model->scale(), (Vector3 {1.0f, 1.0f, 1.0f}));
    EXPECT_TRUE(finite(model->ownPose()) && finite(model->inversePose()));
    // The inverse has to belong to the mixed result, new origin with old axes, and not to either
    // pose it came from.
    EXPECT_EQ(model->inversePose().origin, model->ownPose().inverse().origin);
}

// The second argument stands for a model already holding the wanted name. Keeping the own name
// succeeds even when one is passed, a different name is refused as long as one is passed, and null
// leaves the name free. A refused rename keeps the old name.
TEST_F(ModelObjectTest, RenamingToItsOwnNameNeedsNoSearch)
{
    const auto model = modelWith("barrel", {"body"});
    const auto other = modelWith("crate", {"body"});
    EXPECT_TRUE(model->rename("barrel", other.get()));
    EXPECT_FALSE(model->rename("crate", other.get()));
    EXPECT_TRUE(logged("Model with name [crate] already exist in this scene"));
    EXPECT_EQ(model->name(), "barrel");
    EXPECT_TRUE(model->rename("keg", nullptr));
    EXPECT_EQ(model->name(), "keg");
}

TEST_F(ModelObjectTest, HidingWithAFadePopsAtOnce)
{
    const auto model = modelWith("barrel", {"body"});
    ASSERT_TRUE(model->push());
    // The fade time doesn't delay the pop: the pushed mark is gone as soon as the call returns.
    // Showing the model again pushes it in the same way, without a separate push.
    EXPECT_TRUE(model->setVisible(false, 2.0f));
    EXPECT_TRUE(logged("Hide object barrel"));
    EXPECT_EQ(model->flags & (ModelFlag::VISIBLE | ModelFlag::PUSHED), 0u);
    EXPECT_TRUE(model->setVisible(true, 2.0f));
    EXPECT_NE(model->flags & ModelFlag::PUSHED, 0u);
}

// The distance is measured along the waypoint's first axis, which the quarter turn points at -z,
// so 1.5 from (2, 0, 5) ends at (2, 0, 3.5). The model also takes over the waypoint's axes, and
// the controller hears of the teleport as its latest call.
TEST_F(ModelObjectTest, TeleportingToAWaypointGoesAlongItsFirstAxis)
{
    const auto model = modelWith("barrel", {"body"});
    model->setController(ModelControllerType::Character);
    PoseMatrix waypoint {PoseMatrix::fromAxisAngle(1.5707964f, {0.0f, 1.0f, 0.0f}), {2.0f, 0.0f, 5.0f}};
    ASSERT_TRUE(model->teleportToWaypoint("pier", &waypoint, 1.5f));
    const Vector3 expected = waypoint.origin + waypoint.rotation.row[0] * 1.5f;
    EXPECT_NEAR(model->ownPose().origin.x, expected.x, 1e-5f);
    EXPECT_NEAR(model->ownPose().origin.z, expected.z, 1e-5f);
    EXPECT_EQ(model->ownPose().rotation.row[0], waypoint.rotation.row[0]);
    const auto& calls = model->controllerSlot()->calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), "after teleport");

    EXPECT_FALSE(model->teleportToWaypoint("", nullptr, 0.0f));
    EXPECT_TRUE(logged("Fail teleport object to empty destination: [barrel]->NULL"));
}

TEST_F(ModelObjectTest, AFollowingCompanionStopsFollowingToBecomeTheMainCharacter)
{
    const auto model = modelWith("mira", {"body"});
    model->setController(ModelControllerType::Character);
    // A distance other than the -1 of a new model puts it in follow mode, which the call below has
    // to end before the main character mark is set.
    model->walk_distance = 3.0f;
    model->setMainCharacter(true);
    EXPECT_EQ(model->walk_distance, -1.0f);
    EXPECT_TRUE(logged("Disable follow mode for object [mira] before set to main character! "
                       "(model.walk_distance = -1;)"));
    EXPECT_TRUE(logged("Select main character [mira]"));
    EXPECT_TRUE(model->mainCharacter());
    EXPECT_EQ(model->controllerSlot()->calls().back(), "stay");
}

// A true result doesn't mean that a physics model exists. The link stays 0, and that is what tells
// the two outcomes apart.
TEST_F(ModelObjectTest, WithoutAPhysicsSceneAttachingSucceedsWithoutAModel)
{
    const auto model = modelWith("barrel", {"body"});
    EXPECT_TRUE(model->attachPhysics(nullptr));
    // With an empty log the index of the last record would be -1.
    ASSERT_GT(log->recordCount(), 0);
    const LogRecord line = log->record(log->recordCount() - 1);
    EXPECT_EQ(line.text, "Cant attach physics: Physics Scene not defined in object [barrel]");
    EXPECT_EQ(line.kind, LOG_ERROR) << "an error line, though the attach succeeds";
    EXPECT_EQ(model->physicsLink, 0u);
}

TEST_F(ModelObjectTest, ControllersOutsideTheTypesAreNotMade)
{
    const auto model = modelWith("boat", {"hull"});
    // Raw numbers are cast to the enum, so setController can receive values that name no
    // controller. It must leave both the slot and its flag empty, as the two are expected to
    // agree.
    for (const int32_t type : {0, 4, -1}) {
        model->setController(static_cast<ModelControllerType>(type));
        EXPECT_EQ(model->controllerSlot(), nullptr) << type;
        EXPECT_EQ(model->flags & ModelFlag::HAS_CONTROLLER, 0u) << type;
    }
    // Sets the flag first, so that finding it clear after the release means something.
    model->setController(ModelControllerType::Position);
    EXPECT_NE(model->flags & ModelFlag::HAS_CONTROLLER, 0u);
    model->releaseController();
    EXPECT_EQ(model->flags & ModelFlag::HAS_CONTROLLER, 0u);
}

} // namespace
} // namespace kv::test
