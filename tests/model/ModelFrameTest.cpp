// A model's simulate, update and renderUpdate: which models take them (the
// crowd rule, hidden models), the action items a model in view offers its
// camera, root motion, the companion's follow mode, the memory of the
// material-wave search and the mirror plane of a reflecting element.
#include "ModelFrameFixture.h"

#include "core/variables/ScriptVariable.h"
#include "core/variables/VariablesCore.h"
#include "render/device/mesh/KvMeshStream.h"

#include <cmath>
#include <cstring>

namespace kv::test {
namespace {

// Takes a model through its frame: simulate applies pending root motion and reports mirror planes,
// update drives the controller, the follow mode, the action items and the pose, and renderUpdate
// sees to skins and material waves. Visibility is settled before these steps, by prepareRender or
// by flags set by hand. The effects are read from the model's pose and flags and from what the
// fake scene, camera and controller recorded. Some tables make a fresh model for each row; others
// run on one model, and there the order of the rows matters.
TEST_F(ModelFrameTest, OnlyModelsThatMayBeSeenTakeTheirSteps)
{
    struct Case {
        const char* what;
        bool crowd;
        bool areasSee;
        bool visible;
        bool runs;
    };
    const Case cases[] = {
        {"a crowd character the areas see", true, true, true, true},
        {"a crowd character no area sees, its controller walking", true, false, true, false},
        {"another character no area sees", false, false, true, true},
        {"a hidden model", false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        model->setController(ModelControllerType::Character);
        ASSERT_TRUE(model->controllerSlot()->follow2model("hero", 1.0f, 1.0f)) << "it walks";
        if (c.crowd)
            model->flagsEx |= ModelFlagEx::CROWD;
        model->pvsIndex = 0;
        if (!c.areasSee)
            scene.hiddenParts = {0, 1};
        (void)model->setVisible(c.visible, 0.0f);
        (void)model->prepareRender();
        // A pending step of root motion one unit along x.
        model->animation.rootMotion = {{0, 0, 0, 1}, {1, 0, 0}, {1, 1, 1}};
        model->animation.rootMotionActive = true;
        model->flags |= ModelFlag::FORCE_SKINS;
        const int32_t poses = model->animation.poseBuilds;

        EXPECT_TRUE(model->simulate(step(), 0));
        EXPECT_TRUE(model->update(step(), 0));
        EXPECT_TRUE(model->renderUpdate(step(), 0));
        EXPECT_EQ(model->ownPose().origin.x, c.runs ? 1.0f : 0.0f) << "simulate: root motion";
        EXPECT_EQ(model->animation.rootMotionActive, !c.runs);
        EXPECT_EQ(model->controllerSlot()->updates(), c.runs ? 1 : 0) << "update: the controller";
        EXPECT_EQ(model->animation.poseBuilds, poses + (c.runs ? 1 : 0)) << "update: the pose";
        EXPECT_EQ((model->flags & ModelFlag::FORCE_SKINS) == 0, c.runs) << "renderUpdate: the skins";
        TearDown();
    }
}

TEST_F(ModelFrameTest, AModelInViewOffersItsEnabledItemsToTheCameraAtItsUpdate)
{
    // A spot a unit in front of the camera, within its action range.
    model.reset();
    ModelSourceResult source = parseModelSource(std::string(CRATES) + "zone open - 0 0 -1 0.5 0.5 0.5\n");
    ASSERT_TRUE(source.model) << source.error;
    // The model made by SetUp showed the old data, which is why it is reset before the data is
    // replaced.
    data = std::move(source.model);
    struct Case {
        const char* what;
        bool inView;
        bool enabled;
        bool active;
        // The indices of the items offered; the zone "open" is the only one and has index 0.
        std::vector<int32_t> spots;
    };
    const Case cases[] = {
        {"an enabled item of a model in view", true, true, true, {0}},
        {"a model out of view", false, true, true, {}},
        {"a disabled item", true, false, true, {}},
        {"a hidden model", true, true, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        model = makeModel("crates");
        // Set in each row, since the model is new and its items are enabled or disabled by name.
        model->actionItems.setEnabled("open", c.enabled);
        if (!c.active)
            (void)model->setVisible(false, 0.0f);
        // The view flag is set by hand after the model is hidden. The hidden row thus still has
        // the flag, and only the hiding can keep its item from the camera.
        if (c.inView)
            model->flags |= ModelFlag::IN_VIEW;
        else
            model->flags &= ~ModelFlag::IN_VIEW;
        camera.spots.clear();
        EXPECT_TRUE(model->update(step(), 0));
        EXPECT_EQ(camera.spots, c.spots);
        // The model goes before the next row makes another one from the same data.
        model.reset();
    }
}

TEST_F(ModelFrameTest, RootMotionTurnsAndMovesThePoseByItsScaledAxes)
{
    // The model faces +z (its first axis) at twice its size along that axis.
    PoseMatrix placement;
    // The rows are the model's axes: the first points along +z with length 2, the others have
    // length 1.
    placement.rotation.row[0] = {0.0f, 0.0f, 2.0f};
    placement.rotation.row[1] = {0.0f, 1.0f, 0.0f};
    placement.rotation.row[2] = {-1.0f, 0.0f, 0.0f};
    model = std::make_unique<Model>("walker", PoseMatrix::identity());
    model->setSceneHost(&scene);
    // The placement is handed to create; the constructor's identity is not what the motion starts
    // from.
    ASSERT_TRUE(model->create(placement, 0, data.get()));
    // A quarter turn about y and one unit along the first axis.
    const float h = std::sqrt(0.5f);
    // The quaternion is (0, h, 0, h) with h the sine and cosine of 45 degrees, so it turns by 90
    // degrees about y. The translation is one unit along the model's own first axis, which is (0,
    // 0, 2) in the world.
    model->animation.rootMotion = {{0, h, 0, h}, {1, 0, 0}, {1, 1, 1}};
    model->animation.rootMotionActive = true;
    (void)model->simulate(step(), 0);
    const PoseMatrix& pose = model->ownPose();
    EXPECT_NEAR(pose.origin.z, 2.0f, 1e-5f) << "one unit of the first axis, scaled by 2";
    // The turn takes +z to +x. The axis has length 1 although the placement's had 2, so the pose
    // keeps its axes without the size while the step itself is still scaled by it.
    EXPECT_NEAR(pose.rotation.row[0].x, 1.0f, 1e-5f) << "the first axis (+z) turned a quarter about y";
    EXPECT_NEAR(pose.rotation.row[0].z, 0.0f, 1e-5f);
    EXPECT_FALSE(model->animation.rootMotionActive);
    // An identity rotation would have w = 1, so 0 shows that the stored motion was wiped and not
    // merely reset to no turn.
    EXPECT_EQ(model->animation.rootMotion.rotation.w, 0.0f) << "the motion is spent";
}

// The walk distance is both the request and the state of follow mode. 0 makes a character stay and
// then becomes -1, which means nothing more to do; a positive distance keeps it following the main
// character. A refused follow also sets -1, so the next update does not ask again.
TEST_F(ModelFrameTest, WalkDistanceDrivesTheFollowMode)
{
    struct Case {
        const char* what;
        float walk;
        ModelControllerType type;
        bool refuses;
        bool dialog;
        float walkAfter;
        std::vector<std::string> calls;
    };
    // For a distance of 2 the call carries 1.00 and 0.50, the second being the quarter. The boat
    // and the running dialog leave the 0 as it is, so the request is neither carried out nor lost.
    const Case cases[] = {
        {"0: stays once", 0.0f, ModelControllerType::Character, false, false, -1.0f, {"stay"}},
        {"below 0: nothing", -1.0f, ModelControllerType::Character, false, false, -1.0f, {}},
        {"0 on a boat: nothing", 0.0f, ModelControllerType::Boat, false, false, 0.0f, {}},
        {"2: follows at a quarter", 2.0f, ModelControllerType::Character, false, false, 2.0f,
            {"follow2model hero 1.00 0.50"}},
        {"2, refused: follow mode ends", 2.0f, ModelControllerType::Character, true, false, -1.0f,
            {"follow2model hero 1.00 0.50"}},
        {"0 while a dialog runs: nothing", 0.0f, ModelControllerType::Character, false, true, 0.0f, {}},
    };
    // The scene holds only a plain pointer to the hero, so the hero has to live through the whole
    // table.
    auto hero = makeModel("hero");
    scene.main = hero.get();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set in each row even where the type stays the same: the call lists are compared whole,
        // so each row needs a controller with no calls from the row before.
        model->setController(c.type);
        model->controllerSlot()->refuseFollow = c.refuses;
        model->walk_distance = c.walk;
        scene.dialog = c.dialog;
        (void)model->update(step(), 0);
        EXPECT_EQ(model->walk_distance, c.walkAfter);
        EXPECT_EQ(model->controllerSlot()->calls(), c.calls);
        // A second step neither stays nor asks again: a stay is once, a
        // follow walks on.
        (void)model->update(step(), 0);
        EXPECT_EQ(model->controllerSlot()->calls(), c.calls);
    }
}

TEST_F(ModelFrameTest, AFarCompanionOutOfViewIsTeleportedFacingTheMainCharacter)
{
    // Three conditions must hold together for the teleport: the hero is far enough, the companion
    // is out of view and the scene has a free point. The last three rows each break one of them.
    struct Case {
        const char* what;
        float heroX;
        bool inView;
        bool freePoint;
        bool teleported;
    };
    const Case cases[] = {
        {"20 away, out of view", 20.0f, false, true, true},
        {"20 away, in view", 20.0f, true, true, false},
        {"10 away", 10.0f, false, true, false},
        {"no free point", 20.0f, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh model is needed because a teleport in an earlier row would leave the companion
        // away from the origin.
        SetUp();
        // The hero is made after SetUp because it shows the data that SetUp has just loaded. It is
        // destroyed at the end of the row, before the next SetUp replaces that data.
        auto hero = makeModel("hero");
        (void)hero->setPose(PoseMatrix::translation({c.heroX, 0.0f, 0.0f}));
        scene.main = hero.get();
        scene.freePoint.reset();
        if (c.freePoint)
            scene.freePoint = PoseMatrix::translation({c.heroX - 3.0f, 0.0f, 4.0f});
        model->setController(ModelControllerType::Character);
        model->walk_distance = 2.0f;
        // The camera's answer only reaches the model through prepareRender, so it is set before
        // that call; the ASSERT then confirms that the view state is the one the row asks for.
        camera.sees = c.inView;
        (void)model->prepareRender();
        ASSERT_EQ(model->modelInView(), c.inView);
        // The result is true with or without a teleport, so the pose alone tells the rows apart.
        EXPECT_TRUE(model->followMainCharacter(step()));
        const PoseMatrix& pose = model->ownPose();
        if (c.teleported) {
            // With the hero at 20 the free point is at 17, and the pose takes the point's
            // coordinates exactly. Only the facing is worked out and needs a tolerance.
            EXPECT_EQ(pose.origin.x, c.heroX - 3.0f);
            EXPECT_EQ(pose.origin.z, 4.0f);
            // From the point to the hero: (3, 0, -4) / 5.
            EXPECT_NEAR(pose.rotation.row[0].x, 0.6f, 1e-5f);
            EXPECT_NEAR(pose.rotation.row[0].z, -0.8f, 1e-5f);
            // The second axis stays upright: the companion turns about y only.
            EXPECT_EQ(pose.rotation.row[1].y, 1.0f);
        } else {
            EXPECT_EQ(pose.origin.x, 0.0f);
        }
        TearDown();
    }
}

// SetUp's new scene names no main character, so the call returns false and the controller is not
// asked for anything.
TEST_F(ModelFrameTest, WithoutAMainCharacterTheCompanionDoesNothing)
{
    model->setController(ModelControllerType::Character);
    model->walk_distance = 2.0f;
    EXPECT_FALSE(model->followMainCharacter(step()));
    EXPECT_TRUE(model->controllerSlot()->calls().empty());
}

TEST_F(ModelFrameTest, AReflectingElementsMirrorPlaneLiesWhereItsSurfaceIsDrawn)
{
    // A sea put 1.2 below the model's origin, on a model standing 0.5 up:
    // its surface is drawn at -0.7 and its mirror plane lies there too.
    model.reset();
    // The three levels hold the same plane, so whichever level is current has a mesh to compare
    // the mirror with.
    ModelSourceResult source = parseModelSource("element water\nlod 0 plane 60 60 at 0 -1.2 0\n"
                                                "lod 1 plane 60 60 at 0 -1.2 0\nlod 2 plane 60 60 at 0 -1.2 0\n");
    ASSERT_TRUE(source.model) << source.error;
    data = std::move(source.model);
    model = makeModel("sea");
    ASSERT_TRUE(model->setPose(PoseMatrix::translation({0.0f, 0.5f, 0.0f})));
    ModelElement& water = model->element(0);
    // The flags are set by hand because no prepareRender runs here: the element has to be in view
    // and marked as reflecting for its plane to be reported.
    water.flags |= ModelElement::FLAG_IN_VIEW | ModelElement::FLAG_REFLECTS;
    model->flags |= ModelFlag::IN_VIEW;

    EXPECT_TRUE(model->simulate(step(), Model::STEP_MIRRORS));
    ASSERT_EQ(scene.mirrorPlanes.size(), 1u);
    EXPECT_NEAR(scene.mirrorPlanes[0].point.y, -0.7f, 1e-5f);
    EXPECT_NEAR(scene.mirrorPlanes[0].normal.y, 1.0f, 1e-5f);

    // Works out the drawn surface independently of the mirror: each vertex of the current level
    // goes through the mesh's placement and the model's pose, and must land at the height of the
    // plane.
    const KvMesh& mesh = *water.lodMesh(water.currentLod);
    PoseMatrix world;
    model->memberWorldMatrix(mesh.placement, world);
    const KvMeshStream& stream = *mesh.streams.at(0);
    for (int32_t i = 0; i < stream.count(); ++i) {
        Vector3 position;
        ASSERT_TRUE(stream.get(i, VERTEX_POSITION, position));
        EXPECT_NEAR(world.transformPoint(position).y, -0.7f, 1e-5f) << i;
    }
}

// Adds script variables in which waves are looked up by a child's name: "crates" means the whole
// model, "crates:far" one element, and "boat" nothing here. The variables are a member, so each
// test starts with its own.
class ModelWavesTest : public ModelFrameTest {
protected:
    // materials.mat_harbour.wave.* with one more child per name, each with
    // a first wave along x of `strength`.
    void define(const std::vector<std::string>& children, float strength)
    {
        ScriptVariable* root = &variables->globals().ensureRoot();
        // Each of the fifteen fields gets the child, but only wave1_x gets the strength and the
        // others 0. One wave therefore has a direction and the other has none, which is why a
        // match counts as 1.
        for (const char* field : {"offset_x", "offset_y", "offset_z", "wave1_x", "wave1_y", "wave1_z", "wave1_scale",
                 "wave1_freq", "wave1_amp", "wave2_x", "wave2_y", "wave2_z", "wave2_scale", "wave2_freq",
                 "wave2_amp"}) {
            const std::string path = std::string("materials.mat_harbour.wave.") + field;
            // A second call of define meets paths that already exist; creating them again must
            // succeed, and the new children join the earlier ones.
            ASSERT_TRUE(root->create(path));
            ScriptVariable* group = root->get(path);
            for (const std::string& child : children)
                group->appendChild(child).setNumber(std::string(field) == "wave1_x" ? strength : 0.0f);
        }
    }
    int32_t waveCount(int32_t element) const
    {
        // The first material stands for its element, and at throws if there is none.
        return model->element(element).currentSlot().materials.at(0)->waves.count;
    }

    ScopedVariablesCore variables;
};

TEST_F(ModelWavesTest, AnElementsWavesReachItsMaterialsAndAreAppliedAgain)
{
    // The child's name is the model's, a colon and the element's, so "near" at index 0 must stay
    // without waves.
    define({"crates:far"}, 1.0f);
    model->applyMaterialWaves();
    EXPECT_EQ(waveCount(0), 0);
    EXPECT_EQ(waveCount(1), 1);
    EXPECT_EQ(model->flagsEx & ModelFlagEx::WAVES_CHECKED, 0u) << "found: the next trigger applies them again";
}

// A child with the model's bare name is not tied to an element, so both elements receive its wave.
TEST_F(ModelWavesTest, TheModelsWavesReachEveryElement)
{
    define({"crates"}, 1.0f);
    model->applyMaterialWaves();
    EXPECT_EQ(waveCount(0), 1);
    EXPECT_EQ(waveCount(1), 1);
}

TEST_F(ModelWavesTest, ASearchThatFoundNothingIsNotRepeated)
{
    define({"boat"}, 1.0f);
    model->flags |= ModelFlag::IN_VIEW;
    // renderUpdate searches only on request, so the mark is set by hand. Afterwards it is gone and
    // WAVES_CHECKED stands instead, which says that the search found nothing.
    model->flagsEx |= ModelFlagEx::WAVES_PENDING;
    (void)model->renderUpdate(step(), 0);
    EXPECT_NE(model->flagsEx & ModelFlagEx::WAVES_CHECKED, 0u);
    EXPECT_EQ(model->flagsEx & ModelFlagEx::WAVES_PENDING, 0u);
    // The variables now name the model, and a change of level triggers the
    // waves again: the empty search is remembered.
    define({"crates"}, 1.0f);
    // The change of level asks for the waves once more. IN_VIEW is then set again, so that being
    // out of view cannot be the reason why no wave arrives.
    model->levelOfDetailChanged();
    model->flags |= ModelFlag::IN_VIEW;
    (void)model->renderUpdate(step(), 0);
    EXPECT_EQ(waveCount(0), 0);
}


// The model's mesh placement follows its pose and scale as they change and
// come back, bit for bit what its scaled pose after the mesh placement gives.
TEST_F(ModelFrameTest, AMeshPlacementFollowsThePoseAndScaleBitForBit)
{
    const PoseMatrix mesh {PoseMatrix::fromAxisAngle(0.4f, {0.0f, 1.0f, 0.0f}), {0.5f, 1.0f, -0.25f}};
    const PoseMatrix turned {PoseMatrix::fromAxisAngle(1.1f, {0.0f, 1.0f, 0.0f}), {10.0f, 0.0f, -4.0f}};
    struct Case {
        PoseMatrix pose;
        Vector3 scale;
        const char* what;
    };
    // The rows run on one model in this order on purpose. A repeated pose, a change of scale alone
    // and a return to the first values would each expose a placement kept from an earlier row.
    const Case cases[] = {
        {turned, {1.0f, 1.0f, 1.0f}, "turned"},
        {turned, {1.0f, 1.0f, 1.0f}, "the same again"},
        {PoseMatrix::translation({3.0f, 0.0f, 0.0f}), {1.0f, 1.0f, 1.0f}, "moved"},
        {PoseMatrix::translation({3.0f, 0.0f, 0.0f}), {2.0f, 0.5f, 1.0f}, "scaled"},
        {PoseMatrix::translation({3.0f, 0.0f, 0.0f}), {-2.0f, 0.5f, 1.0f}, "mirrored"},
        {turned, {1.0f, 1.0f, 1.0f}, "back to the first"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        (void)model->setPose(c.pose);
        // memcmp compares the bytes, so a difference in the last bit, or -0 against 0, fails where
        // a comparison with a tolerance would pass.
        ASSERT_EQ(std::memcmp(&model->ownPose(), &c.pose, sizeof(PoseMatrix)), 0);
        model->setScale(c.scale);
        PoseMatrix scaled;
        model->scaledPose(scaled);
        // The expected value starts from the mesh's placement and is then multiplied by the scaled
        // pose. The order matters, since matrix products do not commute, and the same order is
        // needed for the same rounding.
        PoseMatrix expected = mesh;
        expected.multiply(scaled);
        PoseMatrix world;
        model->memberWorldMatrix(mesh, world);
        EXPECT_EQ(std::memcmp(&world, &expected, sizeof(PoseMatrix)), 0);
    }
}

} // namespace
} // namespace kv::test
