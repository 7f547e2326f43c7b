// A mesh released while pushed levels still point to its companions: the
// element forgets a skinned copy the mesh no longer holds instead of using
// it, and group members are told they draw on their own again.
#include "ElementOwnerFake.h"

#include "model/data/MeshInstance.h"

namespace kv {
namespace {

constexpr const char* RELEASED_COPY_MESSAGE =
    "Model [crate_01] element [body] lod 0: its mesh was released with the skinned instance";

class ModelElementMeshReleaseTest : public test::ModelElementFixture {};

TEST_F(ModelElementMeshReleaseTest, ASkinnedCopyTheMeshLetGoOfIsForgottenNotUsed)
{
    openTextures();
    owner.load("element body\nlod 0 limb 6 0.1\nlod 1 limb 6 0.1\nlod 2 limb 6 0.1\n");
    owner.video.details = 0;
    owner.data->allocated = true;
    ModelElement element(owner, 0);
    ASSERT_TRUE(element.pushAllLods());
    ASSERT_NE(element.lods[0].instance, nullptr);
    element.flags |= ModelElement::FLAG_IN_VIEW;
    owner.flags |= ModelElement::MODEL_FLAG_BONE_POSE;

    mesh(0, 0).release();
    ASSERT_TRUE(mesh(0, 0).skinnedInstances.empty());
    game.log->clear();
    element.updateSkin(0, true);
    EXPECT_EQ(element.lods[0].instance, nullptr);
    EXPECT_EQ(game.log->lastText(), RELEASED_COPY_MESSAGE);
    EXPECT_TRUE(element.popAllLods(false));
    for (const ModelElementLod& slot : element.lods)
        EXPECT_EQ(slot.instance, nullptr);
}

TEST_F(ModelElementMeshReleaseTest, TheCopyOfALaterGenerationIsNotTakenForTheOldOne)
{
    openTextures();
    owner.load("element body\nlod 0 limb 6 0.1\nlod 1 limb 6 0.1\nlod 2 limb 6 0.1\n");
    owner.video.details = 0;
    ModelElement element(owner, 0);
    ASSERT_TRUE(element.pushAllLods());
    ASSERT_NE(element.lods[0].instance, nullptr);
    // The mesh is released and its bones come back: a new copy is made,
    // which the slot must not mistake for its own even at the same address.
    std::vector<MeshBone> bones = mesh(0, 0).bones;
    mesh(0, 0).release();
    mesh(0, 0).bones = bones;
    MeshAnimInstance* fresh = mesh(0, 0).createSkinnedInstance();
    ASSERT_NE(fresh, nullptr);
    element.lods[0].instance = fresh;
    game.log->clear();
    EXPECT_TRUE(element.popLod(0, false));
    EXPECT_EQ(mesh(0, 0).skinnedInstances.size(), 1u) << "someone else's copy stays";
    EXPECT_EQ(game.log->lastText(), RELEASED_COPY_MESSAGE);
    mesh(0, 0).deleteSkinnedInstance(fresh);
    EXPECT_TRUE(element.popLod(1, false));
    EXPECT_TRUE(element.popLod(2, false));
}

TEST_F(ModelElementMeshReleaseTest, GroupMembersOfAReleasedMeshDrawOnTheirOwnAgain)
{
    openTextures();
    owner.load("element crate\nlod 0 box 1 2 1\nlod 1 box 1 2 1\nlod 2 box 1 2 1\n");
    setMaterial(0, 3, nullptr);
    test::ElementOwnerFake other;
    other.name = "crate_02";
    other.sharedData = owner.data.get();
    other.textures = owner.textures;
    ModelElement first(owner, 0);
    ModelElement second(other, 0);
    owner.elements = {&first};
    other.elements = {&second};
    ASSERT_TRUE(first.pushAllLods());
    ASSERT_TRUE(second.pushAllLods());
    ASSERT_NE(first.flags & ModelElement::FLAG_INSTANCED, 0u);

    mesh(0, 0).release();
    for (const ModelElement* element : {&first, &second}) {
        EXPECT_EQ(element->flags & ModelElement::FLAG_INSTANCED, 0u);
        EXPECT_EQ(element->lods[0].flags & ModelElementLod::FLAG_IN_GROUP, 0u);
        EXPECT_NE(element->lods[1].flags & ModelElementLod::FLAG_IN_GROUP, 0u) << "other levels keep their groups";
    }
    EXPECT_TRUE(first.popAllLods(false));
    EXPECT_TRUE(second.popAllLods(false));
    for (int32_t lod = 1; lod < ModelElement::LOD_COUNT; ++lod)
        EXPECT_TRUE(mesh(0, lod).instanceGroups.empty()) << lod;
}

} // namespace
} // namespace kv
