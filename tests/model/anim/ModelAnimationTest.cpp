// The model's animation player: when a pose pass runs and how far, the morph
// targets of lip sync, root motion, the saved record, and a posed skeleton
// deforming a skin drawn by the CPU.
#include "../ElementOwnerFake.h"

#include "core/log/Logger.h"
#include "core/stream/MemoryStream.h"
#include "core/time/CurrentTime.h"
#include "model/Model.h"
#include "model/anim/ModelAnimation.h"
#include "model/data/KvMesh.h"
#include "model/data/MeshAnimInstance.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kv {
namespace {

constexpr float HALF_SQRT2 = 0.70710678f;

// A model whose skeleton has a root "hip" (translated up, scaled 2) and a
// morphed face bone "jaw" below it, with one morph target per channel.
class PlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MeshBone hip;
        hip.name = "hip";
        hip.bind.translation = {0.0f, 1.0f, 0.0f};
        hip.bind.scale = {2.0f, 2.0f, 2.0f};
        MeshBone jaw;
        jaw.name = "jaw";
        jaw.parent = 1;
        jaw.morphSet = 1;
        jaw.bind.translation = {0.0f, 0.5f, 0.0f};
        jaw.bind.scale = {3.0f, 3.0f, 3.0f};
        mesh.bones = {hip, jaw};
        BoneMorphTargets targets;
        for (BoneTransform& t : targets.targets)
            t.translation = {0.0f, 0.5f, 0.0f};
        // Channel 0 ("A") opens the jaw down and forward.
        targets.targets[0].translation = {0.0f, 0.5f, 1.0f};
        mesh.morphSets = {targets};
        for (int32_t bone = 0; bone < 2; ++bone)
            (void)model.animation.skeleton.addBone(bone, mesh);
        // Always animate, seen and in view: every bone posed with detail.
        model.flags |= ModelFlag::ALWAYS_ANIMATE | ModelFlag::POTENTIALLY_VISIBLE | ModelFlag::IN_VIEW;
    }
    SkeletonBone& bone(const char* name)
    {
        return model.animation.skeleton.bones[static_cast<size_t>(model.animation.skeleton.findBone(name))];
    }

    KvMesh mesh;
    Model model {"hero", PoseMatrix::identity()};
    CurrentTime time;
};

TEST_F(PlayerTest, MorphWeightsMoveMorphedBonesAndResetTheirScale)
{
    struct Case {
        float weightA;
        float jawZ;
        float jawScale;
        const char* what;
    };
    const std::vector<Case> cases = {
        {0.0f, 0.0f, 3.0f, "all weights 0: no morph step, the sampled scale stays"},
        {1.0f, 1.0f, 1.0f, "full weight: the target, scale reset"},
        {0.5f, 0.5f, 1.0f, "half weight: half way"},
        {-1.0f, -1.0f, 1.0f, "weight -1: the opposite of the full delta"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        model.animation.skeleton.morphWeights.fill(0.0f);
        model.animation.skeleton.morphWeights[0] = c.weightA;
        model.animation.buildPose(time, false, false);
        const SkeletonBone& jaw = bone("jaw");
        EXPECT_NEAR(jaw.local.translation.z, c.jawZ, 1e-6f);
        EXPECT_EQ(jaw.local.scale, (Vector3 {c.jawScale, c.jawScale, c.jawScale}));
        EXPECT_EQ(bone("hip").local.scale, (Vector3 {2.0f, 2.0f, 2.0f})) << "a bone without morphs keeps its scale";
        // The jaw hangs below the hip, scaled by it.
        EXPECT_NEAR(jaw.matrix.origin.z, 2.0f * c.jawZ, 1e-5f);
        EXPECT_NEAR(jaw.matrix.origin.y, 2.0f, 1e-5f);
    }
}

TEST(MorphTargets, TurnsBlendAlongTheShorterWayAndWeightsAdd)
{
    BoneMorphTargets morph;
    for (BoneTransform& t : morph.targets)
        t.rotation = {0.0f, 0.0f, 0.0f, 1.0f};
    // Channel 1: a quarter turn about z; channel 2 moves up y.
    morph.targets[1].rotation = {0.0f, 0.0f, HALF_SQRT2, HALF_SQRT2};
    morph.targets[2].translation = {0.0f, 2.0f, 0.0f};
    struct Case {
        std::array<float, 8> weights;
        Quaternion rotation;
        Vector3 translation;
        const char* what;
    };
    const std::vector<Case> cases = {
        {{0, 1, 0, 0, 0, 0, 0, 0}, {0.0f, 0.0f, HALF_SQRT2, HALF_SQRT2}, {}, "a full turn channel"},
        {{0, -1, 0, 0, 0, 0, 0, 0}, {0.0f, 0.0f, -HALF_SQRT2, 2.0f - HALF_SQRT2}, {}, "negated, not renormalised"},
        {{0, 0, 0.5f, 0, 0, 0, 0, 0}, {0, 0, 0, 1}, {0.0f, 1.0f, 0.0f}, "half a move"},
        {{0, 1, 1, 0, 0, 0, 0, 0}, {0.0f, 0.0f, HALF_SQRT2, HALF_SQRT2}, {0.0f, 2.0f, 0.0f}, "two channels add"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BoneTransform local;
        local.scale = {4.0f, 4.0f, 4.0f};
        applyMorphTargets(local, morph, c.weights);
        EXPECT_NEAR(local.rotation.z, c.rotation.z, 1e-5f);
        EXPECT_NEAR(local.rotation.w, c.rotation.w, 1e-5f);
        EXPECT_NEAR(local.translation.y, c.translation.y, 1e-5f);
        EXPECT_EQ(local.scale, (Vector3 {1.0f, 1.0f, 1.0f}));
    }
}

TEST_F(PlayerTest, APosePassRunsOnlyWhenAskedAndPosesOnlyThePartOutOfView)
{
    bone("hip").flags |= SkeletonBone::BONE_PARTIAL_POSE;
    struct Case {
        uint32_t modelFlags;
        bool partial;
        bool hipPosed;
        bool jawPosed;
        bool bonePose;
        const char* what;
    };
    const std::vector<Case> cases = {
        {ModelFlag::ALWAYS_ANIMATE | ModelFlag::IN_VIEW, false, true, true, true, "in view: every bone"},
        {ModelFlag::ALWAYS_ANIMATE, true, true, false, false, "out of view, partial: up to the marker"},
        {ModelFlag::ALWAYS_ANIMATE, false, false, false, false, "out of view, not partial: none"},
        {ModelFlag::IN_VIEW, false, false, false, true, "nothing changed and nothing insists"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        model.animation.buildPose(time, false, false);
        bone("hip").local.translation.x = 9.0f;
        bone("jaw").local.translation.x = 9.0f;
        model.flags = c.modelFlags;
        model.animation.buildPose(time, c.partial, false);
        EXPECT_EQ(bone("hip").local.translation.x == 0.0f, c.hipPosed);
        EXPECT_EQ(bone("jaw").local.translation.x == 0.0f, c.jawPosed);
        EXPECT_EQ((model.flags & ModelFlag::BONE_POSE) != 0, c.bonePose);
        EXPECT_EQ(model.animation.skeleton.partialCount, 1);
    }
}

TEST_F(PlayerTest, AQuietAdvanceTakesNoRootMotion)
{
    bone("hip").flags |= SkeletonBone::BONE_ROOT_MOTION;
    for (const bool quiet : {true, false}) {
        SCOPED_TRACE(quiet);
        model.animation.rootMotionActive = true;
        model.animation.advance(time, quiet);
        EXPECT_FALSE(model.animation.rootMotionActive) << "no channel plays: no motion either way";
        EXPECT_FALSE(model.animation.skeleton.orderStale()) << "the advance settles the skeleton first";
    }
}

TEST_F(PlayerTest, ReadingASaveMarksTheSkeletonStale)
{
    model.animation.advance(time, false);
    ASSERT_FALSE(model.animation.skeleton.orderStale());
    MemoryStream stream;
    ASSERT_GT(model.animation.write(stream), 0);
    (void)stream.seek(0, STREAM_BEGIN);
    Model read {"hero", PoseMatrix::identity()};
    ASSERT_EQ(read.animation.read(stream), stream.size());
    EXPECT_TRUE(read.animation.skeleton.orderStale());
}

// A limb of six bones skinned by the CPU (the fixed pipeline): turning a
// bone of the skeleton carries the rings above it round with it.
constexpr const char* LIMB_SOURCE = "element body\nmaterial weight 0\nlod 0 limb 6 0.5\nlod 1 limb 6 0.5\nlod 2 limb 6 0.5\n";

class PlayerSkinTest : public test::ModelElementFixture {};

Vector3 skinnedPosition(const KvMesh& mesh, int32_t vertex)
{
    Vector3 out;
    EXPECT_FALSE(mesh.skinnedInstances.empty());
    if (!mesh.skinnedInstances.empty())
        for (const auto& stream : mesh.skinnedInstances[0]->streams)
            if (stream && stream->get(vertex, VERTEX_POSITION, out))
                return out;
    return out;
}

TEST_F(PlayerSkinTest, ATurnedBoneMovesTheSkinAboveIt)
{
    openTextures();
    owner.load(LIMB_SOURCE);
    owner.video.details = 0;
    owner.data->allocated = true;
    Model model {"limb", PoseMatrix::identity()};
    ASSERT_TRUE(model.create(PoseMatrix::translation({0.0f, 0.0f, 5.0f}), 0, owner.data.get()));
    ASSERT_TRUE(model.push());
    ASSERT_EQ(model.boneCount(), 6);
    model.flags |= ModelFlag::ALWAYS_ANIMATE | ModelFlag::POTENTIALLY_VISIBLE | ModelFlag::IN_VIEW;
    ModelElement& element = model.element(0);
    element.flags |= ModelElement::FLAG_IN_VIEW;
    const KvMesh& mesh = *element.lodMesh(element.currentLod);
    CurrentTime time;
    const auto frame = [&] {
        model.animation.buildPose(time, false, true);
        model.flags |= ModelFlag::FORCE_SKINS;
        (void)model.renderUpdate(time, 0);
    };
    frame();
    // Ring k (vertices 4k..4k+3) sits at height 0.5k, in the world, as
    // the limb was built.
    const Vector3 base = skinnedPosition(mesh, 0);
    const Vector3 tip = skinnedPosition(mesh, 24);
    EXPECT_NEAR(tip.x, -0.125f, 1e-5f);
    EXPECT_NEAR(tip.y, 3.0f, 1e-5f);
    EXPECT_NEAR(tip.z, 4.875f, 1e-5f) << "the bind pose stands where the model is";

    // Bone 3 (at height 1.5) turns a quarter about z: the top ring, 1.5
    // above it and a quarter of the step off the axis, swings to minus x.
    SkeletonBone& turned = model.animation.skeleton.bones[static_cast<size_t>(model.findBone("root_b03"))];
    turned.bind.rotation = {0.0f, 0.0f, HALF_SQRT2, HALF_SQRT2};
    frame();
    EXPECT_EQ(skinnedPosition(mesh, 0), base) << "below the turned bone nothing moves";
    const Vector3 turnedTip = skinnedPosition(mesh, 24);
    EXPECT_NEAR(turnedTip.x, -1.5f, 1e-5f);
    EXPECT_NEAR(turnedTip.y, 1.375f, 1e-5f);
    EXPECT_NEAR(turnedTip.z, 4.875f, 1e-5f);
    ASSERT_TRUE(model.release());
}

} // namespace
} // namespace kv
