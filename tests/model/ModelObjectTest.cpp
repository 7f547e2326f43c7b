// The model object's life: construction, push and pop with the crowd
// optimisation at each detail level, release, validation and bone lookup,
// the bones of a rigid element's data among them.
#include "ModelTestSupport.h"

#include "model/ModelSettings.h"
#include "model/data/KvModelDefault.h"
#include "model/data/KvModelElement.h"
#include "model/data/ModelFiles.h"

namespace kv::test {
namespace {

// Gives the tests a detail level they can change at will. The callback reads the member when it is
// called, not when it is installed, so a test can assign details between two pushes and the second
// push sees the new value.
class ModelLifeTest : public ModelObjectTest {
protected:
    void SetUp() override { modelSettings().detailLevel = [this] { return details; }; }
    // The callback captures this fixture, while the settings object is reached through a function
    // and is not part of it. Leaving the callback installed would let a later call read a
    // destroyed fixture.
    void TearDown() override { modelSettings().detailLevel = nullptr; }

    // At level 2 the crowd names in the table below are pushed like other models, so tests that
    // don't care about crowds start from here.
    int32_t details = 2;
};

TEST_F(ModelLifeTest, ANewModelIsVisibleEnabledAndDirty)
{
    const auto model = modelWith("barrel", {"body"});
    EXPECT_TRUE(model->active());
    EXPECT_EQ(model->pvsIndex, -1);
    EXPECT_EQ(model->walk_distance, -1.0f);
    // The mask limits the comparison to the low sixteen bits, but within them the match is exact:
    // an extra flag fails the test just as a missing one does.
    EXPECT_EQ(model->flags & 0xFFFF, ModelFlag::VISIBLE | ModelFlag::POTENTIALLY_VISIBLE |
        ModelFlag::RELIGHT_PENDING | ModelFlag::PVS_PENDING | ModelFlag::LIGHTS_PENDING);
    EXPECT_EQ(model->flags & ModelFlag::PATH_GRID, 0u);

    // The name makes the difference here. This model has no elements, yet it gets the path grid
    // mark and a log line that the barrel above does not cause.
    const auto grid = modelWith("grid_harbour", {});
    EXPECT_NE(grid->flags & ModelFlag::PATH_GRID, 0u);
    EXPECT_TRUE(logged("Registered path finding grid debug render object [grid_harbour] in scene"));
}

TEST_F(ModelLifeTest, PushAndPopSetAndClearThePushedMark)
{
    const auto model = modelWith("barrel", {"body", "lid"});
    ASSERT_TRUE(model->push());
    EXPECT_NE(model->flags & ModelFlag::PUSHED, 0u);
    EXPECT_NE(model->flags & ModelFlag::PUSH_COMPLETE, 0u);
    // The push has to reach the elements as well as the model, so the mark is checked on both.
    for (int32_t i = 0; i < model->elementCount(); ++i)
        EXPECT_NE(model->element(i).flags & ModelElement::FLAG_PUSHED, 0u) << i;
    // A second push without a pop between is refused and logged. The model stays pushed, which the
    // successful pop below depends on.
    EXPECT_FALSE(model->push());
    EXPECT_TRUE(logged("Can't push object [barrel] twice"));

    ASSERT_TRUE(model->pop(true));
    // The pop also takes away the potentially visible mark, which a new model carries before its
    // first push.
    EXPECT_EQ(model->flags & (ModelFlag::PUSHED | ModelFlag::PUSH_COMPLETE | ModelFlag::POTENTIALLY_VISIBLE), 0u);
    EXPECT_FALSE(model->pop(true));
    EXPECT_TRUE(logged("Can't pop object [barrel]: push first"));
}

TEST_F(ModelLifeTest, AHiddenModelIsNotPushed)
{
    // Built by hand because the hidden option has to be passed to create.
    auto model = std::make_unique<Model>("ghost", PoseMatrix::identity());
    model->markStandInData();
    ASSERT_TRUE(model->create(PoseMatrix::identity(), Model::CREATE_HIDDEN, nullptr));
    EXPECT_TRUE(model->isHidden());
    EXPECT_FALSE(model->push());
    EXPECT_TRUE(logged("Can't push invisible model: push only at visible phase"));
}

// A crowd model hidden by the detail level still gets true from push, so the return value doesn't
// tell whether the model was pushed; the PUSHED flag does. Names with npc_ are hidden at level 0,
// names with npc2_ at levels 0 and 1. The pb_npc2_child row shows that the mark also counts when
// it is not at the start of the name, and captain is left alone even at level 0.
TEST_F(ModelLifeTest, CrowdModelsAreHiddenOrRestoredByTheDetailLevel)
{
    const struct {
        int32_t details;
        const char* name;
        bool enabled;
        bool pushed;
    } cases[] = {
        {0, "npc_sailor", false, false},
        {0, "npc2_child", false, false},
        {1, "npc_sailor", true, true},
        {1, "npc2_child", false, false},
        {1, "pb_npc2_child", false, false},
        {2, "npc2_child", true, true},
        {0, "captain", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.details));
        details = c.details;
        const auto model = modelWith(c.name, {"body"});
        log->clear();
        EXPECT_TRUE(model->push());
        EXPECT_EQ((model->flagsEx & ModelFlagEx::ENABLED) != 0, c.enabled);
        EXPECT_EQ((model->flags & ModelFlag::PUSHED) != 0, c.pushed);
        // Compares both ways: the hide line must appear for a hidden model and must be absent for
        // one that stays enabled.
        EXPECT_EQ(logged("NPC optimization: Hide object [" + std::string(c.name) + "]"), !c.enabled);
    }
}

// Hiding is not final. The first push at level 1 clears the enabled state, and the next push at
// level 2 both restores the model and pushes it in the same call, with no pop needed in between
// because the hidden model was not pushed.
TEST_F(ModelLifeTest, ACrowdModelHiddenEarlierIsRestoredAtDetailTwo)
{
    details = 1;
    const auto model = modelWith("npc2_child", {"body"});
    ASSERT_TRUE(model->push());
    ASSERT_FALSE(model->active());
    details = 2;
    // Drops the lines of the first push, so the restore line can come from the second alone.
    log->clear();
    EXPECT_TRUE(model->push());
    EXPECT_TRUE(logged("NPC optimization: Restore object [npc2_child]"));
    EXPECT_TRUE(model->active());
    EXPECT_NE(model->flags & ModelFlag::PUSHED, 0u);
}

// The release copes with a model that is still pushed: it logs the complaint, undoes the push,
// removes the controller and still reports success.
TEST_F(ModelLifeTest, ReleasingAPushedModelPopsItFirst)
{
    const auto model = modelWith("barrel", {"body"});
    model->setController(ModelControllerType::Character);
    ASSERT_TRUE(model->push());
    EXPECT_TRUE(model->release());
    EXPECT_TRUE(logged("Model Destructor: Object [barrel] is registered: Unregister before release"));
    EXPECT_EQ(model->flags & (ModelFlag::PUSHED | ModelFlag::HAS_CONTROLLER), 0u);
    EXPECT_EQ(model->controllerSlot(), nullptr);
}

// Pop and push must not disturb a running animation, so the time left, the index and the root
// motion mark set before the first push are expected unchanged after a full round. Release is the
// step that resets the channel, putting its index back to -1.
TEST_F(ModelLifeTest, TheChannelsKeepTheirStateAcrossPopAndPush)
{
    const auto model = modelWith("barrel", {"body"});
    model->animation.channels[1].remaining = 2.5;
    model->animation.channels[1].index = 3;
    model->animation.rootMotionActive = true;
    ASSERT_TRUE(model->push());
    ASSERT_TRUE(model->pop(true));
    ASSERT_TRUE(model->push());
    EXPECT_EQ(model->animation.channels[1].remaining, 2.5);
    EXPECT_EQ(model->animation.channels[1].index, 3);
    EXPECT_TRUE(model->animation.rootMotionActive);
    EXPECT_TRUE(model->release());
    EXPECT_EQ(model->animation.channels[1].index, -1) << "the release forgets them";
}

TEST_F(ModelLifeTest, ValidationNeedsElementsInRangeAndAName)
{
    const struct {
        const char* what;
        const char* name;
        int32_t elements;
        int32_t lod;
        bool valid;
        const char* message;
    } cases[] = {
        {"a whole model", "barrel", 1, 2, true, nullptr},
        {"no element", "barrel", 0, 0, false, "Fail to validate object: Object must has at least 1 element"},
        {"a level of detail of 3", "barrel", 1, 3, false, "Object element lod index is invalid"},
        {"a negative level of detail", "barrel", 1, -1, false, "Object element lod index is invalid"},
        {"no name", "", 1, 0, false, "Fail to validate object: Object must have a name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        log->clear();
        // The model is not passed through create, so the row alone decides its elements and level
        // of detail.
        auto model = std::make_unique<Model>(c.name, PoseMatrix::identity());
        for (int32_t i = 0; i < c.elements; ++i)
            model->addElement("body");
        // Without elements there is no element 0 to write to, so the lod value of that row goes
        // unused.
        if (c.elements > 0)
            model->element(0).currentLod = c.lod;
        EXPECT_EQ(model->validate(), c.valid);
        // A null message means that the row checks the result alone.
        if (c.message) {
            EXPECT_TRUE(logged(c.message));
        }
    }
}

// Creation doesn't fail when the data can't be found by name. It logs the miss, leaves the model
// with zero elements and still takes the placement, so a caller has to look at the element count
// to notice.
TEST_F(ModelLifeTest, MissingDataMakesAModelWithoutElements)
{
    auto model = std::make_unique<Model>("chest", PoseMatrix::identity());
    model->dataName = "chest_data";
    EXPECT_TRUE(model->create(PoseMatrix::translation({1.0f, 0.0f, 2.0f}), 0, nullptr));
    EXPECT_TRUE(logged("Can't create model [chest_data]: resource not found"));
    EXPECT_EQ(model->elementCount(), 0);
    EXPECT_EQ(model->ownPose().origin, (Vector3 {1.0f, 0.0f, 2.0f}));
    EXPECT_TRUE(logged("Cant attach physics: Physics Scene not defined in object [chest]"));
}

// The placement's axis lengths move into the scale and the axes are stored at unit length. Here
// the first row (2, 0, 0) gives a scale of (2, 1, 1) and a stored row of (1, 0, 0).
TEST_F(ModelLifeTest, CreationMakesOneElementPerDataElementAndTakesTheScale)
{
    KvModelDefault data;
    for (const char* name : {"body", "lid", "lock"}) {
        data.elements.push_back(std::make_unique<KvModelElement>());
        data.elements.back()->name = name;
    }
    data.property.textureSet = 4;
    auto model = std::make_unique<Model>("chest", PoseMatrix::identity());
    PoseMatrix placement = PoseMatrix::translation({0.0f, 1.0f, 0.0f});
    placement.rotation.row[0] = {2.0f, 0.0f, 0.0f};
    ASSERT_TRUE(model->create(placement, 0, &data));
    ASSERT_EQ(model->elementCount(), 3);
    EXPECT_EQ(model->element(2).name(), "lock");
    EXPECT_EQ(model->properties.textureSet, 4);
    EXPECT_EQ(model->scale(), (Vector3 {2.0f, 1.0f, 1.0f}));
    EXPECT_EQ(model->ownPose().rotation.row[0], (Vector3 {1.0f, 0.0f, 0.0f}));
}

// A miss returns -1 minus the place where the name would be inserted, so a result of zero or more
// means a hit. "bip01 neck" sorts after "bip01 head" and before "wick", at place 2, which gives
// -3; "zz" belongs after all three and gives -4. "Bip01" gives -1 because capitals sort before
// small letters and the search respects case. The bones are added in sorted order.
TEST_F(ModelLifeTest, BonesAreFoundByExactNameOrGiveTheirInsertionPoint)
{
    const auto model = modelWith("keeper", {"body"});
    model->addBone("bip01", PoseMatrix::identity());
    model->addBone("bip01 head", PoseMatrix::translation({0.0f, 1.5f, 0.0f}));
    model->addBone("wick", PoseMatrix::identity());
    const struct {
        const char* name;
        int32_t index;
    } cases[] = {
        {"bip01", 0}, {"bip01 head", 1}, {"wick", 2}, {"", -1}, {"Bip01", -1}, {"bip01 neck", -3}, {"zz", -4},
    };
    for (const auto& c : cases)
        EXPECT_EQ(model->findBone(c.name), c.index) << c.name;

    // The scale applies to the bone's offset as well: a height of 1.5 times 2 gives the 3 expected
    // below.
    model->setScale({1.0f, 2.0f, 1.0f});
    PoseMatrix head;
    ASSERT_TRUE(model->getBoneWorldPose(head, 1));
    EXPECT_EQ(head.origin, (Vector3 {0.0f, 3.0f, 0.0f})) << "through the scaled pose";
    // One below the range, the first index past the three bones, and one far outside.
    for (const int32_t bone : {-1, 3, 100}) {
        EXPECT_FALSE(model->getBoneWorldPose(head, bone)) << bone;
        EXPECT_FALSE(model->getBoneParentWorldPose(head, bone)) << bone;
    }
    // Index 0 is valid, as its world pose could be asked for, but a bone without a parent has no
    // parent pose to give.
    EXPECT_FALSE(model->getBoneParentWorldPose(head, 0)) << "a root";

    ASSERT_TRUE(model->push());
    EXPECT_NE(model->flags & ModelFlag::LOOK_TARGET, 0u);
    EXPECT_NE(model->flags & ModelFlag::ROOT_SKELETON, 0u);
}

TEST_F(ModelLifeTest, ARigidElementsBonesArePlacesOnTheModel)
{
    // Parts out of drawing need no textures to be pushed.
    const std::unique_ptr<KvModelDefault> data = modelFromSource("element body casts\n"
                                                                 "material weight 0\n"
                                                                 "bone top 0 0.5 0\n"
                                                                 "lod 0 box 1.4 1.4 1.4\n"
                                                                 "lod 1 box 1.4 1.4 1.4\n"
                                                                 "lod 2 box 1.4 1.4 1.4\n");
    // A null data pointer would send create down the path that looks the data up by name, so
    // parsing has to succeed first.
    ASSERT_TRUE(data);
    auto model = std::make_unique<Model>("cube", PoseMatrix::identity());
    ASSERT_TRUE(model->create(PoseMatrix::translation({1.0f, 0.0f, 2.0f}), 0, data.get()));
    ASSERT_TRUE(model->push());
    const int32_t top = model->findBone("top");
    // A miss is negative, so this keeps an insertion point from being used as a bone index.
    ASSERT_GE(top, 0);
    EXPECT_EQ(model->boneCount(), 1) << "each bone once, whatever the levels that hold it";
    // A quarter turn about the vertical axis. The bone lies on that axis at (0, 0.5, 0), so the
    // turn leaves it alone and only the origin moves it, to (1, 0.5, 2).
    PoseMatrix turned = PoseMatrix::translation({1.0f, 0.0f, 2.0f});
    turned.rotation.row[0] = {0.0f, 0.0f, -1.0f};
    turned.rotation.row[2] = {1.0f, 0.0f, 0.0f};
    model->setPose(turned);
    PoseMatrix pose;
    ASSERT_TRUE(model->getBoneWorldPose(pose, top));
    EXPECT_NEAR(pose.origin.x, 1.0f, 1e-6f);
    EXPECT_NEAR(pose.origin.y, 0.5f, 1e-6f);
    EXPECT_NEAR(pose.origin.z, 2.0f, 1e-6f);
    // Back to the origin without a turn, so the scale is the one thing left that changes the
    // height: 0.5 times 2 gives 1.
    model->setPose(PoseMatrix::translation({0.0f, 0.0f, 0.0f}));
    model->setScale({1.0f, 2.0f, 1.0f});
    ASSERT_TRUE(model->getBoneWorldPose(pose, top));
    EXPECT_NEAR(pose.origin.y, 1.0f, 1e-6f) << "through the scaled pose";
    ASSERT_TRUE(model->release());
}

// The hook's box is centred at height 1 and the hook is put at 2.5. Adding the centre to the bone
// would give 3.5 and taking it away 1.5, so the expected 2.5 is met only if the centre is left out
// of the result. The model stands at height 0, so the world height is the bone's own.
TEST_F(ModelLifeTest, BonesStandWhereTheyWerePutOnALevelOffItsOriginAndOnASkinnedOne)
{
    // A lamp's hook above a post whose box stands off the model's origin,
    // and the joints of a limb standing on it: each bone where the source
    // put it in the model's space, whatever the level's centre.
    const struct {
        const char* source;
        const char* bone;
        float height;
    } cases[] = {
        {"element post\nmaterial weight 0\nbone hook 0 2.5 0\nlod 0 box 0.2 2 0.2 at 0 1 0\n"
         "lod 1 box 0.2 2 0.2 at 0 1 0\nlod 2 box 0.2 2 0.2 at 0 1 0\n",
            "hook", 2.5f},
        {"element body\nmaterial weight 0\nlod 0 limb 4 0.5\nlod 1 limb 4 0.5\nlod 2 limb 4 0.5\n",
            nullptr, 1.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        const std::unique_ptr<KvModelDefault> data = modelFromSource(c.source);
        ASSERT_TRUE(data);
        // The limb names its own joints, so a null bone stands for the last one in the first level
        // of the data.
        const std::string bone = c.bone ? c.bone : data->elements[0]->lods[0].bones.back().name;
        auto model = std::make_unique<Model>("post", PoseMatrix::identity());
        ASSERT_TRUE(model->create(PoseMatrix::translation({1.0f, 0.0f, 2.0f}), 0, data.get()));
        ASSERT_TRUE(model->push());
        const int32_t index = model->findBone(bone);
        ASSERT_GE(index, 0) << bone;
        PoseMatrix pose;
        ASSERT_TRUE(model->getBoneWorldPose(pose, index));
        EXPECT_NEAR(pose.origin.x, 1.0f, 1e-5f);
        EXPECT_NEAR(pose.origin.y, c.height, 1e-5f);
        EXPECT_NEAR(pose.origin.z, 2.0f, 1e-5f);
        ASSERT_TRUE(model->release());
    }
}

} // namespace
} // namespace kv::test
