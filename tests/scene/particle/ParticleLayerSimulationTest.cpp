// Simulation of a particle layer's points: ageing and death, the animation
// frame, drag, sub-steps of 1/85 s, the kill box, placement in the world,
// the box around the points, the camera and visibility tests, and the
// points handed to the primitive batch.
#include "render/pass/batch/BatchFixture.h"
#include "scene/particle/ParticleLayerFixture.h"

#include "core/volume/IntersectionOBBox.h"

#include <cmath>

namespace kv {
namespace {

// Checks one step of a layer's work at a time on points written by hand instead of emitted. A test
// loads a short effect, adds points, calls a step such as stepPoints, place or killOutsideBox, and
// reads points, bounds and flags back from the fixture's shared layer. Where visibility is tested,
// updateBounds runs first, so that the box fits the points. A second fixture further down hands a
// layer's points to a primitive batch and counts the vertices written.
class ParticleLayerSimulationTest : public test::ParticleLayerFixture {
protected:
    // The tests finish with the returned reference before they add another point, because a
    // growing list may move its elements.
    ParticlePoint& addPoint(float age, float lifeRate = 1.0f)
    {
        ParticlePoint& point = layer.points.emplace_back();
        point.age = age;
        // Age is a share of life: at rate 1 a step of 0.01 s adds 0.01. Tests that need the age to
        // stand still pass rate 0.
        point.lifeRate = lifeRate;
        point.sizeFactor = 1.0f;
        point.rotationFactor = 1.0f;
        point.rotationDirection = 1.0f;
        point.frameDirection = 1.0f;
        point.sizeScale = 1.0f;
        // The live count must match the size of the list; the tests compare the two after points
        // die.
        ++layer.liveCount;
        return point;
    }
};

TEST_F(ParticleLayerSimulationTest, APointPastItsLifeIsRemovedInThatSubStep)
{
    struct Case {
        float age;
        bool kept;
    };
    // The step adds 0.01: 0.985 becomes 0.995 and stays, 0.995 becomes 1.005 and dies. A negative
    // age is removed as well, though it is below 1.
    for (const Case& c : {Case {0.985f, true}, Case {0.995f, false}, Case {-0.5f, false}}) {
        loadEffect("type system\nlayer ageing\n");
        // The point under test sits between two that survive, so the removal happens inside the
        // list and not at its end.
        addPoint(0.1f);
        addPoint(c.age);
        addPoint(0.2f);
        layer.stepPoints(test::frameOf(0.01), true);
        EXPECT_EQ(layer.points.size(), c.kept ? 3u : 2u) << c.age;
        EXPECT_EQ(layer.liveCount, static_cast<int32_t>(layer.points.size()));
        for (const ParticlePoint& point : layer.points)
            EXPECT_LE(point.age, 1.0f);
    }
}

TEST_F(ParticleLayerSimulationTest, TheFrameFollowsTheFrameMode)
{
    struct Case {
        const char* mode;
        int32_t frameCount;
        float rate;
        float direction;
        double absoluteAge;
        float age;
        bool flipV;
        float framePosition;
        float texV;
    };
    // In rate mode the position is absolute age times rate times direction, wrapped into the frame
    // count: 0.25 * 2 * -1 = -0.5 becomes 3.5, and 2.25 * 2 = 4.5 becomes 0.5. In over-life mode
    // it is age times count, 0.3 * 4 = 1.2. texV is the whole frame times 0.25, and flipV takes
    // the frame's other edge, one frame further on. A count of 0 wraps like a count of 1.
    const Case cases[] = {
        {"rate", 4, 2.0f, -1.0f, 0.24, 0.1f, false, 3.5f, 3.0f * 0.25f},
        {"rate", 4, 2.0f, 1.0f, 2.24, 0.1f, false, 0.5f, 0.0f},
        {"over-life", 4, 0.0f, 1.0f, 0.0, 0.3f, true, 1.2f, 2.0f * 0.25f},
        {"first", 4, 2.0f, 1.0f, 0.24, 0.1f, false, 0.0f, 0.0f},
        {"rate", 0, 2.0f, -1.0f, 0.24, 0.1f, false, 0.5f, 0.0f},
    };
    for (const Case& c : cases) {
        loadEffect(std::string("type system\nlayer frames\n  frame-mode ") + c.mode + "\n  frames 4 0.25\n");
        // The effect text says 4 frames in each case, so the count is overwritten after loading to
        // reach the case of 0.
        data().frames.frameCount = c.frameCount;
        ParticlePoint& point = addPoint(c.age, 0.0f);
        point.frameRate = c.rate;
        point.frameDirection = c.direction;
        // The step adds its 0.01 s before the frame is worked out, hence 0.24 and 2.24 for round
        // sums of 0.25 and 2.25.
        point.absoluteAge = c.absoluteAge;
        point.flipV = c.flipV ? 1 : 0;
        layer.stepPoints(test::frameOf(0.01), true);
        EXPECT_NEAR(point.framePosition, c.framePosition, 1e-4f) << c.mode << " " << c.absoluteAge;
        EXPECT_FLOAT_EQ(point.texV, c.texV) << c.mode << " " << c.absoluteAge;
    }
}

TEST_F(ParticleLayerSimulationTest, DragFollowsTheDragTable)
{
    struct Case {
        int32_t mode;
        float component;
        float k;
        float size;
        float dt;
        float result;
    };
    // The results fit speed minus k * dt times a power of the speed and a power of the size. Mode
    // 0 gives 2 - 0.1 * 2 = 1.8 whatever the size, mode 2 gives 2 - 0.1 * 2 * 4 = 1.2, and mode 6
    // cubes the speed, -2 + 0.1 * 8 = -1.2. Modes 9 and -1 lie outside the table and leave the
    // speed alone.
    const Case cases[] = {
        {0, 2.0f, 1.0f, 3.0f, 0.1f, 1.8f},
        {1, 2.0f, 1.0f, 2.0f, 0.1f, 1.6f},
        {2, 2.0f, 1.0f, 2.0f, 0.1f, 1.2f},
        {3, -2.0f, 1.0f, 3.0f, 0.1f, -2.4f}, // the square keeps no sign
        {4, 2.0f, 1.0f, 2.0f, 0.1f, 1.2f},
        {6, -2.0f, 1.0f, 3.0f, 0.1f, -1.2f},
        {8, 1.0f, 1.0f, 2.0f, 0.1f, 0.6f},
        {9, 2.0f, 1.0f, 2.0f, 0.1f, 2.0f},
        {-1, 2.0f, 1.0f, 2.0f, 0.1f, 2.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(applyParticleDrag(c.component, c.mode, c.k, c.size, c.dt), c.result, 1e-5f) << c.mode;
}

TEST_F(ParticleLayerSimulationTest, PointsStepInEightyFifthsOfASecond)
{
    // Drag of mode 0 takes a share k dt of the speed at every sub-step, so
    // the speed shows how many sub-steps the frame was cut into.
    loadEffect("type system\nlayer slow\n  drag 1 0\n  size 1\n");
    ParticlePoint& point = addPoint(0.1f, 0.0f);
    point.velocity = {1.0f, 0.0f, 0.0f};
    layer.place(test::frameOf(3.0 / 85.0), true, true);
    const float step = 1.0f / 85.0f;
    // Three sub-steps leave about 0.96512 of the speed, one undivided step would leave 0.96471;
    // the tolerance of 1e-5 tells them apart.
    EXPECT_NEAR(layer.points[0].velocity.x, std::pow(1.0f - step, 3.0f), 1e-5f);
}

TEST_F(ParticleLayerSimulationTest, PointsOutsideTheKillBoxDie)
{
    loadEffect("type system\nlayer boxed\n  kill-box -1 -1 -1 1 1 1\n");
    (void)layer.setScale({2.0f, 1.0f, 1.0f});
    // The scale doubles the box along x, so 1.5 lies inside. The point at y = 1 is exactly on a
    // face and dies, z = -3 is far outside, and the last point is well within.
    for (Vector3 at : {Vector3 {1.5f, 0.0f, 0.0f}, Vector3 {0.0f, 1.0f, 0.0f}, Vector3 {0.0f, 0.0f, -3.0f},
             Vector3 {0.0f, 0.5f, 0.5f}})
        addPoint(0.5f).local = at;
    layer.killOutsideBox();
    ASSERT_EQ(layer.points.size(), 2u);
    EXPECT_EQ(layer.liveCount, 2);
    EXPECT_EQ(layer.points[0].local, (Vector3 {1.5f, 0.0f, 0.0f}));
    EXPECT_EQ(layer.points[1].local, (Vector3 {0.0f, 0.5f, 0.5f}));
}

TEST_F(ParticleLayerSimulationTest, PointsArePlacedByTheEmitterOrByTheirBirthPose)
{
    struct Case {
        bool worldPoints;
        Vector3 placed;
    };
    for (const Case& c : {Case {false, {6.0f, 0.0f, 0.0f}}, Case {true, {1.0f, 0.0f, 0.0f}}}) {
        loadEffect(std::string("type system\nlayer placed\n") + (c.worldPoints ? "  world-points\n" : ""));
        ParticlePoint& point = addPoint(0.1f, 0.0f);
        point.local = {1.0f, 0.0f, 0.0f};
        point.birthPose = PoseMatrix::identity();
        // The emitter moves away from the birth pose, so the two ways of placing differ: 5 + 1 = 6
        // by the emitter, 0 + 1 = 1 by the identity birth pose.
        owner.place(PoseMatrix::translation({5.0f, 0.0f, 0.0f}));
        layer.place(test::frameOf(0.01), false, false);
        EXPECT_EQ(layer.points[0].worldPosition, c.worldPoints ? Vector3 {} : c.placed)
            << "without simulation only points that follow the emitter move";
        layer.place(test::frameOf(0.01), true, true);
        EXPECT_EQ(layer.points[0].worldPosition, c.placed);
    }
}

TEST_F(ParticleLayerSimulationTest, TheBoxFollowsThePoints)
{
    loadEffect("type system\nlayer boxed\n");
    owner.place(PoseMatrix::translation({3.0f, 4.0f, 5.0f}));
    layer.updateBounds();
    EXPECT_EQ(layer.bounds.box.halfExtents, (Vector3 {0.05f, 0.05f, 0.05f})) << "an empty layer";
    EXPECT_EQ(layer.bounds.box.pose.origin, (Vector3 {3.0f, 4.0f, 5.0f}));
    EXPECT_EQ(owner.pvsMarks, 0);

    ParticlePoint& near = addPoint(0.1f);
    near.worldPosition = {0.0f, 0.0f, 0.0f};
    // Width and length together give a point's reach, here 1 in each direction, so the box starts
    // at x = -1.
    near.width = near.length = 0.5f;
    ParticlePoint& far = addPoint(0.1f);
    far.worldPosition = {4.0f, 0.0f, 0.0f};
    far.width = far.length = 60.0f; // above 100 together: counts as the smallest
    layer.updateBounds();
    const float farReach = 4.0f + 0.05f;
    // The box spans x from -1 to 4.05: half of 5.05 is 2.525, and the centre lies at -1 + 2.525 =
    // 1.525.
    EXPECT_NEAR(layer.bounds.box.halfExtents.x, (farReach + 1.0f) * 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(layer.bounds.box.halfExtents.y, 1.0f);
    EXPECT_NEAR(layer.bounds.box.pose.origin.x, -1.0f + (farReach + 1.0f) * 0.5f, 1e-5f);
    EXPECT_EQ(owner.pvsMarks, 1) << "the registry learns a larger box";
    layer.updateBounds();
    EXPECT_EQ(owner.pvsMarks, 1) << "but not the same box again";
}

TEST_F(ParticleLayerSimulationTest, VisibilityTakesTheRegistryOrTheFrustum)
{
    struct Case {
        bool cameraFlag;
        int32_t pvs;
        bool hasCamera;
        bool boxVisible;
        bool pointsVisible;
        const char* what;
    };
    // The box and the points are judged apart, and testVisibility returns the answer for the
    // points. The third case shows the difference: the registry lets the box through, but without
    // a camera the points stay unseen.
    const Case cases[] = {
        {false, ParticleLayerOwner::PVS_NO_ENTRY, true, true, true, "no entry: the points decide"},
        {false, 0, true, false, false, "the registry hides the layer"},
        {false, 1, false, true, false, "no camera: no point is seen"},
        {true, 0, true, true, true, "the frustum decides, not the registry"},
    };
    for (const Case& c : cases) {
        // Loading again empties the layer, so one case's points do not reach the next.
        loadEffect("type system\nlayer seen\n");
        addPoint(0.1f).width = 0.5f;
        layer.updateBounds();
        owner.cameraFlag = c.cameraFlag;
        owner.pvsVisible = c.pvs;
        owner.hasCamera = c.hasCamera;
        EXPECT_EQ(layer.testVisibility(), c.pointsVisible) << c.what;
        EXPECT_EQ(layer.hasFlag(PARTICLE_LAYER_BOX_VISIBLE), c.boxVisible) << c.what;
        EXPECT_EQ(layer.hasFlag(PARTICLE_LAYER_POINTS_VISIBLE), c.pointsVisible) << c.what;
    }
}

TEST_F(ParticleLayerSimulationTest, TheFrustumCullsTheBoxAndEachPoint)
{
    loadEffect("type system\nlayer culled\n");
    // A box standing in for the camera's view volume: what meets it is seen.
    IntersectionOBBox view;
    view.setPoseUniform(PoseMatrix::identity(), 1.0f);
    owner.hasCamera = true;
    owner.cameraFlag = true;
    // The camera holds a pointer to a local, so the view has to outlive the visibility calls
    // below.
    owner.camera.frustum = &view;
    ParticlePoint& inside = addPoint(0.1f);
    inside.width = inside.length = 0.1f;
    ParticlePoint& outside = addPoint(0.1f);
    outside.worldPosition = {3.0f, 0.0f, 0.0f};
    outside.width = outside.length = 0.1f;
    layer.updateBounds();
    EXPECT_TRUE(layer.testVisibility());
    // The layer's box reaches from the origin to beyond x = 3 and meets the view, so the two
    // points must be told apart by a test of their own.
    EXPECT_EQ(layer.points[0].visible, 1);
    EXPECT_EQ(layer.points[1].visible, 0);

    for (ParticlePoint& point : layer.points)
        point.worldPosition = {10.0f, 0.0f, 0.0f};
    // The points were moved by hand, so the box is rebuilt first; the old one, around the origin,
    // still met the view.
    layer.updateBounds();
    EXPECT_FALSE(layer.testVisibility());
    EXPECT_FALSE(layer.hasFlag(PARTICLE_LAYER_BOX_VISIBLE));
}

// Joins a layer to the batch fixture. SetUp leaves the layer uninitialised because init reads the
// owner's state, which a test may change first.
class ParticleLayerDrawTest : public test::BatchFixture {
protected:
    void SetUp() override
    {
        test::BatchFixture::SetUp();
        std::vector<std::string> problems;
        owner.effect = parsePlainEffect("type system\nlayer drawn\n  orientation 1\n  modes 0 0 5\n", problems);
        ASSERT_TRUE(owner.effect);
        owner.batch = &batch;
    }

    // Declared before the layer, so the owner is destroyed after it.
    test::TestLayerOwner owner;
    ParticleLayerState layer;
};

TEST_F(ParticleLayerDrawTest, ADetachedLayerDrawsEveryPointInScreenSpace)
{
    // Must be set before init, which takes the screen-space flag from it.
    owner.detached = true;
    layer.init(owner, 0);
    EXPECT_TRUE(layer.hasFlag(PARTICLE_LAYER_SCREEN_SPACE));
    for (int i = 0; i < 3; ++i)
        layer.points.emplace_back().position = {2.0f * static_cast<float>(i), 1.0f, 0.0f};
    EXPECT_TRUE(layer.testPoints()) << "no camera is needed";
    EXPECT_TRUE(layer.setupMaterial(*owner.effect));
    EXPECT_EQ(layer.material.blendMode, 5);
    EXPECT_FALSE(layer.allocateMaterial()) << "no texture manager here";
    EXPECT_EQ(layer.material.flags & 0x400u, 0x400u);
    // Drawing succeeds although the material found no texture manager.
    EXPECT_TRUE(layer.draw(*owner.effect));
    EXPECT_EQ(owner.shaderForgets, 1);
    // Six vertices a point, so vertex 12 is the first of the third point, at (4, 1): x = 4 * 100 =
    // 400, y = 768 - 100 = 668.
    EXPECT_EQ(batch.written(), 18);
    // Screen space: a hundred pixels a unit, y down from the top of 768.
    EXPECT_EQ(vertexPosition(12), (std::array<float, 3> {400.0f, 668.0f, 0.0f}));
}

TEST_F(ParticleLayerDrawTest, OnlyVisiblePointsAreDrawnAndAnEmptyLayerDrawsNothing)
{
    layer.init(owner, 0);
    EXPECT_FALSE(layer.draw(*owner.effect));
    // The live count stays 0 here; drawing goes by the list and the points' visible marks, and one
    // visible point gives six vertices.
    layer.points.resize(3);
    layer.points[1].visible = 1;
    EXPECT_TRUE(layer.draw(*owner.effect));
    EXPECT_EQ(batch.written(), 6);
}

} // namespace
} // namespace kv
