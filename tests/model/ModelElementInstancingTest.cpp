// Elements of two models that show the same crate meshes, through the meshes'
// real instancing: a pop leaves exactly what its push joined, whatever the
// conditions say by then, and each level keeps its own mark of being drawn
// through a group, the element's flag following the current level. Bones
// that skin nothing (places to hang things from) keep a level rigid.
#include "ElementOwnerFake.h"

#include "model/ModelLodRanges.h"
#include "model/data/MeshInstance.h"

#include <functional>

namespace kv {
namespace {

// One box at each of the three levels and no bone line, so each level is a rigid mesh with waiting
// and group lists of its own. A push at one level therefore says nothing about the others.
constexpr const char* SHARED_CRATE_SOURCE = "element crate\nlod 0 box 1 2 1\nlod 1 box 1 2 1\nlod 2 box 1 2 1\n";
constexpr int32_t PLAIN_MATERIAL = 3;

class ModelElementInstancingTest : public test::ModelElementFixture {
protected:
    void SetUp() override
    {
        ModelElementFixture::SetUp();
        openTextures();
        owner.load(SHARED_CRATE_SOURCE);
        setMaterial(0, PLAIN_MATERIAL, nullptr);
        other.name = "crate_02";
        // The second model borrows the first one's data by plain pointer, so both resolve to the
        // same meshes and can meet in the same lists. A test that loads the owner again must set
        // this pointer again.
        other.sharedData = owner.data.get();
        other.textures = owner.textures;
    }
    // Whether a mesh's instancing holds a model, waiting or in a group.
    static bool holds(const KvMesh& mesh, const MeshInstanceMember& model)
    {
        // Both lists have to be searched: a model alone on a mesh waits, and it is in a group once
        // a second model joins. Members are compared by address, so an equal but different model
        // does not count.
        for (const KvMesh::WaitingMember& waiting : mesh.waitingMembers)
            if (waiting.model == &model)
                return true;
        for (const std::unique_ptr<MeshInstance>& group : mesh.instanceGroups)
            if (group->holds(model))
                return true;
        return false;
    }

    test::ElementOwnerFake other;
};

TEST_F(ModelElementInstancingTest, APopLeavesWhatThePushJoinedWhateverTheConditionsSayByThen)
{
    struct Case {
        const char* what;
        // With 0x4000 set at the push, the model is kept out of instancing. This value alone
        // decides otherJoins, because the change comes after the push.
        uint32_t otherFlagsAtPush;
        std::function<void(test::ElementOwnerFake&, ModelElement&)> change;
        bool otherJoins;
    };
    // The last row is the reverse of the first. The model never joined, yet by the pop its flags
    // say it could have. A pop that asked the flags again would look for a member that is not
    // there, and in the first row it would leave one behind.
    const std::vector<Case> cases = {
        {"physics takes the skeleton after the push", 0,
            [](test::ElementOwnerFake& model, ModelElement&) { model.flags |= 0x4000; }, true},
        {"a reflecting level is pushed later", 0,
            [](test::ElementOwnerFake&, ModelElement& element) { element.flags |= ModelElement::FLAG_REFLECTS; },
            true},
        {"physics lets go of the skeleton after the push", 0x4000,
            [](test::ElementOwnerFake& model, ModelElement&) { model.flags &= ~0x4000u; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game.log->clear();
        // Set anew for each case, since the change of the case before altered these flags. The
        // elements are built inside the loop, so a changed element flag does not carry over
        // either.
        other.flags = c.otherFlagsAtPush;
        ModelElement first(owner, 0);
        ModelElement second(other, 0);
        ASSERT_TRUE(first.pushAllLods());
        ASSERT_TRUE(second.pushAllLods());
        for (int32_t lod = 0; lod < ModelElement::LOD_COUNT; ++lod) {
            // The first model is held in either case: grouped with the second if that one joined,
            // otherwise waiting alone.
            EXPECT_TRUE(holds(mesh(0, lod), owner)) << lod;
            EXPECT_EQ(holds(mesh(0, lod), other), c.otherJoins) << lod;
        }
        c.change(other, second);
        // The second model leaves while the first is still pushed, so the checks below show that a
        // pop takes out its own member and no other.
        ASSERT_TRUE(second.popAllLods(false));
        for (int32_t lod = 0; lod < ModelElement::LOD_COUNT; ++lod) {
            EXPECT_FALSE(holds(mesh(0, lod), other)) << lod;
            EXPECT_TRUE(holds(mesh(0, lod), owner)) << lod;
        }
        // With the last member gone both lists must be empty, or a left-over entry would spoil the
        // next case, which uses the same meshes.
        ASSERT_TRUE(first.popAllLods(false));
        for (int32_t lod = 0; lod < ModelElement::LOD_COUNT; ++lod) {
            EXPECT_TRUE(mesh(0, lod).waitingMembers.empty()) << lod;
            EXPECT_TRUE(mesh(0, lod).instanceGroups.empty()) << lod;
        }
        EXPECT_EQ(game.log->recordCount(), 0) << game.log->lastText();
    }
}

// Reads the element's own flag, which speaks for the current level only. The marks of the single
// levels are FLAG_IN_GROUP in the slots.
bool drawnThroughAGroup(const ModelElement& element)
{
    return (element.flags & ModelElement::FLAG_INSTANCED) != 0;
}

TEST_F(ModelElementInstancingTest, BonesThatSkinNothingKeepALevelRigidAndInstanced)
{
    const char* source = "element crate\nbone top 0 1 0\nlod 0 box 1 2 1\nlod 1 box 1 2 1\nlod 2 box 1 2 1\n";
    owner.load(source);
    setMaterial(0, PLAIN_MATERIAL, nullptr);
    other.sharedData = owner.data.get();
    // The fixed pipeline makes a skinned copy of every level that skins.
    owner.video.details = 0;
    owner.data->allocated = true;
    ModelElement first(owner, 0);
    ModelElement second(other, 0);
    owner.elements = {&first};
    other.elements = {&second};
    ASSERT_TRUE(first.pushAllLods());
    ASSERT_TRUE(second.pushAllLods());
    for (int32_t lod = 0; lod < ModelElement::LOD_COUNT; ++lod) {
        SCOPED_TRACE(lod);
        // Makes sure the mesh really has a bone. Without it the checks below would pass for a
        // plain crate and prove nothing.
        ASSERT_EQ(mesh(0, lod).bones.size(), 1u);
        EXPECT_EQ(first.lods[static_cast<size_t>(lod)].instance, nullptr);
        EXPECT_TRUE(mesh(0, lod).skinnedInstances.empty());
        EXPECT_EQ(mesh(0, lod).instanceGroups.size(), 1u);
    }
    EXPECT_TRUE(drawnThroughAGroup(first));
    ASSERT_TRUE(second.popAllLods(false));
    ASSERT_TRUE(first.popAllLods(false));
}

TEST_F(ModelElementInstancingTest, ALevelWaitingWhileAnotherIsGroupedIsDrawnOnItsOwn)
{
    ModelElement first(owner, 0);
    ModelElement second(other, 0);
    owner.elements = {&first};
    other.elements = {&second};
    // The other model shows only level 1: there the two form a group, at
    // levels 0 and 2 the first waits alone.
    ASSERT_TRUE(second.pushLod(1, 0));
    ASSERT_TRUE(first.pushAllLods());
    ASSERT_EQ(mesh(0, 1).instanceGroups.size(), 1u);
    // The first model's slot at level 1 is marked by now, but the element stands at level 0, where
    // it waits, so its flag stays clear.
    EXPECT_EQ(mesh(0, 0).waitingMembers.size(), 1u);
    EXPECT_FALSE(drawnThroughAGroup(first));

    ModelLodRanges ranges;
    ranges.lod1 = 100.0f;
    ranges.lod2 = 400.0f;
    const struct {
        float d2;
        bool grouped;
    } steps[] = {{200.0f, true}, {500.0f, false}, {200.0f, true}, {50.0f, false}};
    // With ranges 100 and 400, a distance of 200 chooses level 1, 500 level 2 and 50 level 0.
    // Coming back to 200 shows that level 1 kept its mark while another level was current.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.d2);
        (void)first.chooseLod(ranges, step.d2);
        EXPECT_EQ(drawnThroughAGroup(first), step.grouped);
    }
    ASSERT_TRUE(second.popLod(1, false));
    ASSERT_TRUE(first.popAllLods(false));
}

TEST_F(ModelElementInstancingTest, LeavingOneLevelsGroupKeepsTheMarkOfAnotherLevel)
{
    ModelElement first(owner, 0);
    ModelElement second(other, 0);
    owner.elements = {&first};
    other.elements = {&second};
    ASSERT_TRUE(first.pushAllLods());
    ASSERT_TRUE(second.pushAllLods());
    first.setCurrentLod(1);
    EXPECT_TRUE(drawnThroughAGroup(first));
    // Level 0 leaves its group while level 1 is the one drawn. The pop may clear the mark of slot
    // 0, but not the element's flag.
    ASSERT_TRUE(first.popLod(0, false));
    EXPECT_TRUE(drawnThroughAGroup(first)) << "level 1 is still in its group";
    EXPECT_EQ(first.lods[0].flags & ModelElementLod::FLAG_IN_GROUP, 0u);
    EXPECT_NE(first.lods[1].flags & ModelElementLod::FLAG_IN_GROUP, 0u);
    first.setCurrentLod(0);
    EXPECT_FALSE(drawnThroughAGroup(first));
    ASSERT_TRUE(first.popLod(1, false));
    ASSERT_TRUE(first.popLod(2, false));
    ASSERT_TRUE(second.popAllLods(false));
    // The second element is checked too: its partner left each group first, and that must not
    // leave a mark behind on the one remaining.
    for (const ModelElement* element : {&first, &second})
        for (const ModelElementLod& slot : element->lods)
            EXPECT_EQ(slot.flags & ModelElementLod::FLAG_IN_GROUP, 0u);
}

} // namespace
} // namespace kv
