// A model's skeleton built from its meshes' bones: bones shared between
// meshes, the parent-first order with the partial pose's length, the bind
// placements, the bone maps of meshes, and skeletons whose meshes disagree
// about who is whose parent.
#include "model/anim/ModelSkeleton.h"

#include "core/log/Logger.h"
#include "model/data/KvMesh.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv {
namespace {

struct BoneLine {
    std::string name;
    uint8_t parent = 0;    // 1-based in the mesh, 0 none
    uint8_t morphSet = 0;  // 1-based in the mesh, 0 none
    uint8_t flagByte = 0;
    float height = 0.0f;   // bind translation up y
};

void fillMesh(KvMesh& mesh, const std::vector<BoneLine>& lines, int32_t morphSets = 0)
{
    for (const BoneLine& line : lines) {
        MeshBone bone;
        bone.name = line.name;
        bone.parent = line.parent;
        bone.morphSet = line.morphSet;
        bone.flagByte = line.flagByte;
        bone.paletteSlot = 1;
        bone.bind.translation = {0.0f, line.height, 0.0f};
        bone.placement.origin = {0.0f, line.height, 0.0f};
        mesh.bones.push_back(bone);
    }
    for (int32_t k = 0; k < morphSets; ++k) {
        BoneMorphTargets targets;
        targets.targets[0].translation = {static_cast<float>(k + 1), 0.0f, 0.0f};
        mesh.morphSets.push_back(targets);
    }
}

void addAll(ModelSkeleton& skeleton, const KvMesh& mesh)
{
    for (size_t i = 0; i < mesh.bones.size(); ++i)
        (void)skeleton.addBone(static_cast<int32_t>(i), mesh);
}

void removeAll(ModelSkeleton& skeleton, const KvMesh& mesh)
{
    for (size_t i = 0; i < mesh.bones.size(); ++i)
        (void)skeleton.removeLodBone(static_cast<int32_t>(i), mesh);
}

constexpr uint8_t PARTIAL_MARKER = 0x20;

TEST(ModelSkeleton, ThePartialPoseReachesTheLastMarkedBoneInTheOrder)
{
    struct Case {
        int32_t marked;    // mesh bone carrying the marker, -1 none
        int32_t expected;
        const char* what;
    };
    // Names sort against the chain, so the order is not the sorted one:
    // "e" (the chain's fifth) is placed fifth.
    const std::vector<Case> cases = {
        {4, 5, "the fifth placed bone marked"},
        {-1, 0, "no marker: a partial pose computes nothing"},
        {0, 1, "the root marked"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KvMesh mesh;
        std::vector<BoneLine> chain = {{"z", 0}, {"y", 1}, {"x", 2}, {"w", 3}, {"e", 4}, {"d", 5}, {"c", 6}};
        if (c.marked >= 0)
            chain[static_cast<size_t>(c.marked)].flagByte = PARTIAL_MARKER;
        fillMesh(mesh, chain);
        ModelSkeleton skeleton;
        addAll(skeleton, mesh);
        EXPECT_TRUE(skeleton.orderStale());
        skeleton.sort();
        EXPECT_EQ(skeleton.partialCount, c.expected);
        ASSERT_EQ(skeleton.order.size(), 7u);
        for (size_t k = 1; k < skeleton.order.size(); ++k) {
            const SkeletonBone& bone = skeleton.bones[static_cast<size_t>(skeleton.order[k])];
            ASSERT_GE(bone.parent, 0);
            const auto parentAt = std::find(skeleton.order.begin(), skeleton.order.end(), bone.parent);
            EXPECT_LT(parentAt - skeleton.order.begin(), static_cast<ptrdiff_t>(k)) << "parents come first";
        }
    }
}

TEST(ModelSkeleton, MeshBoneFlagsAndFaceBonesSetTheRecord)
{
    struct Case {
        BoneLine line;
        uint32_t flags;
        float bodyMask;
        float faceMask;
        const char* what;
    };
    const std::vector<Case> cases = {
        {{"spine", 0, 0, 0x04}, SkeletonBone::BONE_ROOT_MOTION, 1.0f, 0.0f, "bit 26: root motion"},
        {{"spine", 0, 0, 0x10}, SkeletonBone::BONE_MESH_FLAG_28, 1.0f, 0.0f, "bit 28 kept"},
        {{"spine", 0, 0, 0x20}, SkeletonBone::BONE_PARTIAL_POSE, 1.0f, 0.0f, "bit 29: partial-pose marker"},
        {{"Jaw", 0, 0, 0}, 0u, 0.0f, 1.0f, "a face bone (any case) without morphs: face channel only"},
        {{"eyeLBlink", 0, 1, 0}, 0u, 1.0f, 1.0f, "a face bone with morphs: both channels"},
        {{"eyes", 0, 0, 0}, 0u, 1.0f, 0.0f, "a name near a face bone's is not one"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KvMesh mesh;
        fillMesh(mesh, {c.line}, 1);
        ModelSkeleton skeleton;
        ASSERT_EQ(skeleton.addBone(0, mesh), 0);
        const SkeletonBone& bone = skeleton.bones[0];
        EXPECT_EQ(bone.flags & ~SkeletonBone::BONE_HAS_OFFSET, c.flags);
        EXPECT_EQ(bone.channelMasks, (std::array<float, 5> {c.bodyMask, 0.0f, 0.0f, c.faceMask, 0.0f}));
    }
}

TEST(ModelSkeleton, MeshesSharingABoneKeepOneRecordUntilTheLastLetsGo)
{
    // Both meshes carry "jaw" with morph targets; the body mesh brings a
    // second morphed bone whose set comes after the jaw's.
    KvMesh head;
    fillMesh(head, {{"head", 0}, {"jaw", 1, 1}}, 1);
    KvMesh body;
    fillMesh(body, {{"head", 0}, {"jaw", 1, 1}, {"lipsU", 1, 2}}, 2);
    ModelSkeleton skeleton;
    addAll(skeleton, head);
    addAll(skeleton, body);
    ASSERT_EQ(skeleton.bones.size(), 3u);
    const int32_t jaw = skeleton.findBone("jaw");
    ASSERT_GE(jaw, 0);
    EXPECT_EQ(skeleton.bones[static_cast<size_t>(jaw)].users, 2);
    EXPECT_EQ(skeleton.morphTargets.size(), 2u) << "a bone found again brings no second morph set";

    skeleton.sort();
    skeleton.flags = 0;
    removeAll(skeleton, head);
    EXPECT_EQ(skeleton.bones.size(), 3u);
    EXPECT_FALSE(skeleton.orderStale()) << "only a record that goes changes the order";

    removeAll(skeleton, body);
    EXPECT_TRUE(skeleton.bones.empty());
    EXPECT_TRUE(skeleton.morphTargets.empty());
    EXPECT_TRUE(skeleton.orderStale());

    // The set of a bone that goes is filled from the last one, and the bone
    // that owned the last one follows it.
    addAll(skeleton, body);
    ASSERT_EQ(skeleton.morphTargets.size(), 2u);
    const int32_t jawSet = skeleton.bones[static_cast<size_t>(skeleton.findBone("jaw"))].morphSet;
    (void)skeleton.removeLodBone(1, body);
    EXPECT_EQ(skeleton.findBone("jaw"), -1);
    ASSERT_EQ(skeleton.morphTargets.size(), 1u);
    const SkeletonBone& lips = skeleton.bones[static_cast<size_t>(skeleton.findBone("lipsU"))];
    EXPECT_EQ(lips.morphSet, 0);
    EXPECT_EQ(skeleton.morphTargets[0].targets[0].translation.x, 2.0f) << "the lips' own targets";
    EXPECT_EQ(jawSet, 0);
    EXPECT_EQ(skeleton.removeLodBone(1, body), -1) << "a bone the skeleton no longer has";
}

TEST(ModelSkeleton, BindMatricesFollowTheParents)
{
    KvMesh mesh;
    fillMesh(mesh, {{"root", 0, 0, 0, 1.0f}, {"mid", 1, 0, 0, 2.0f}, {"tip", 2, 0, 0, 3.0f}});
    // The middle bone turns a quarter about z: its child's step up y goes
    // along minus x.
    mesh.bones[1].bind.rotation = {0.0f, 0.0f, 0.70710678f, 0.70710678f};
    ModelSkeleton skeleton;
    addAll(skeleton, mesh);
    skeleton.sort();
    const Vector3 tip = skeleton.bones[static_cast<size_t>(skeleton.findBone("tip"))].matrix.origin;
    EXPECT_NEAR(tip.x, -3.0f, 1e-5f);
    EXPECT_NEAR(tip.y, 3.0f, 1e-5f);
    EXPECT_NEAR(tip.z, 0.0f, 1e-5f);
}

TEST(ModelSkeleton, AMeshMapsItsBonesOnceTheOrderIsSettled)
{
    ScopedLogger log;
    KvMesh mesh;
    fillMesh(mesh, {{"b", 0}, {"a", 1}});
    KvMesh other;
    fillMesh(other, {{"a", 0}, {"c", 1}, {"b", 0}});
    ModelSkeleton skeleton;
    addAll(skeleton, mesh);
    std::vector<int32_t> remap;
    EXPECT_FALSE(skeleton.remapMesh(mesh, remap));
    EXPECT_EQ(log->lastText(), "break mesh skeleton remap: re-order model skeleton first");
    EXPECT_TRUE(remap.empty());

    skeleton.sort();
    skeleton.flags = 0;
    EXPECT_TRUE(skeleton.remapMesh(mesh, remap));
    EXPECT_EQ(remap, (std::vector<int32_t> {1, 0}));
    EXPECT_FALSE(skeleton.remapMesh(other, remap)) << "\"c\" is not in the skeleton";
    EXPECT_EQ(remap, (std::vector<int32_t> {0, 0, 1})) << "a missing bone maps to bone 0";
}

TEST(ModelSkeleton, ParentsThatGoRoundInACircleEndAsRoots)
{
    ScopedLogger log;
    // Each mesh is sound alone; the records come first from one, then from
    // the other, so that "arm" and "hand" are each other's parent, with
    // "finger" below them.
    KvMesh first;
    fillMesh(first, {{"hand", 2}, {"arm", 0}});
    KvMesh second;
    fillMesh(second, {{"arm", 2}, {"hand", 0}, {"finger", 2}});
    ModelSkeleton skeleton;
    (void)skeleton.addBone(0, first);
    (void)skeleton.addBone(0, second);
    addAll(skeleton, first);
    addAll(skeleton, second);
    skeleton.sort();
    EXPECT_EQ(skeleton.order.size(), 3u);
    EXPECT_EQ(log->recordCount(), 1);
    EXPECT_EQ(log->lastText(), "Skeleton bone [arm] has circular parents: 3 bones placed as roots");
    for (const SkeletonBone& bone : skeleton.bones)
        EXPECT_EQ(bone.flags & SkeletonBone::BONE_PLACED, SkeletonBone::BONE_PLACED);
}

} // namespace
} // namespace kv
