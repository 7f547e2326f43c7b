// The player with a sequence playing on its body channel: the advance takes
// root motion unless it is quiet, and the pose pass moves the bones the
// animation drives.
#include "AnimationFixture.h"

#include "model/ModelFlags.h"
#include "model/anim/AnimationSequence.h"
#include "model/data/KvMesh.h"

namespace kv::test {
namespace {

constexpr uint8_t MESH_BONE_ROOT_MOTION = 0x04;

// Two bones, "bip01" and "arm" below it, both driven by a looping "walk" that already plays on
// channel 0 when a test begins.
class ModelAnimationPlayTest : public AnimationTest {
protected:
    void SetUp() override
    {
        AnimationTest::SetUp();
        MeshBone hips;
        hips.name = "bip01";
        hips.flagByte = MESH_BONE_ROOT_MOTION;
        MeshBone arm;
        arm.name = "arm";
        // Parents count from 1, so this is mesh.bones[0], the hips.
        arm.parent = 1;
        arm.bind.translation = {0.0f, 1.0f, 0.0f};
        mesh.bones = {hips, arm};
        ModelAnimation& player = model->animation;
        for (int32_t bone = 0; bone < 2; ++bone)
            (void)player.skeleton.addBone(bone, mesh);
        // Follows the adding of the bones, so that the player binds to the finished skeleton.
        player.rebind();
        model->animationSkeleton = &player.skeleton;
        model->flags |= ModelFlag::POTENTIALLY_VISIBLE | ModelFlag::IN_VIEW;
        addAnimation("walk", makeAnimation(26, true, {{"bip01", slide}, {"arm", slide}}));
        AnimationSequence walk;
        ASSERT_TRUE(AnimationSequence::parse(walk, "[walk]", manager));
        ASSERT_TRUE(player.channels[0].play(walk, 0, false, false, false));
        // What a sequence command of the model sets.
        player.flags |= ModelAnimation::FLAG_CHANNELS_ACTIVE;
    }

    KvMesh mesh;
};

TEST_F(ModelAnimationPlayTest, RootMotionComesWithLoudAdvancesAndThePoseFollowsTheAnimation)
{
    ModelAnimation& player = model->animation;
    const SkeletonBone& arm = player.skeleton.bones[static_cast<size_t>(player.skeleton.findBone("arm"))];
    // The second loud advance shows that a quiet one does not turn root motion off for good.
    for (const bool quiet : {false, true, false}) {
        SCOPED_TRACE(quiet);
        player.advance(worldStep(0.2), quiet);
        EXPECT_EQ(player.rootMotionActive, !quiet);
        EXPECT_NE(player.flags & ModelAnimation::FLAG_CHANNELS_ACTIVE, 0u) << "the walk loops on";
        const float before = arm.local.translation.x;
        // The step is zero: the change seen in the arm comes from the 0.2 seconds of the advance
        // before it.
        player.buildPose(worldStep(0.0), false, false);
        EXPECT_NE(arm.local.translation.x, before) << "the channel moved the arm on";
        // Both bones slide in the animation. If the hips kept their slide, the arm's matrix would
        // hold it on top of its own.
        EXPECT_NEAR(arm.matrix.origin.x, arm.local.translation.x, 1e-5f) << "the hips stay: their motion is the model's";
    }
    EXPECT_TRUE(player.isPlaying());
    EXPECT_TRUE(player.pushInstances());
}

TEST_F(ModelAnimationPlayTest, ABoneAddedWhilePlayingRebindsTheAnimationToTheNewIndices)
{
    ModelAnimation& player = model->animation;
    player.advance(worldStep(0.1), false);
    AnimationInstance& walk = *player.channels[0].instance(0);
    ASSERT_TRUE(walk.initialized());
    // "ankle" sorts before every other bone and moves them up one place.
    MeshBone ankle;
    // The order becomes ankle, arm, bip01, so arm goes from 0 to 1 and bip01 from 1 to 2, although
    // ankle is bone 2 of the mesh.
    ankle.name = "ankle";
    mesh.bones.push_back(ankle);
    (void)player.skeleton.addBone(2, mesh);
    // No rebind is called here: the advance itself has to notice the new bone.
    player.advance(worldStep(0.1), false);
    const KvAnimData& data = *walk.data();
    const ModelSkeleton& bones = player.skeleton;
    // The map goes from a bone's place in the skeleton to a track number, with -1 for a bone the
    // animation has no track for. A map kept from before the change would give arm's track to
    // ankle.
    ASSERT_EQ(walk.boneMap().count(), 3);
    EXPECT_EQ(walk.boneMap()[bones.findBone("ankle")], -1);
    EXPECT_EQ(walk.boneMap()[bones.findBone("arm")], data.findTrack("arm"));
    EXPECT_EQ(walk.boneMap()[bones.findBone("bip01")], data.findTrack("bip01"));
}

} // namespace
} // namespace kv::test
