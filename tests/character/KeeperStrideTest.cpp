// The sample keeper's stride and stand, posed by the game as it plays on his figure's
// hips and their children: a controller faces a model along its first axis
// (+x), which it turns the way he goes, and the stride's root motion
// carries him along it; his figure's front is +z (his legs' +z, his
// chest's -z), so the stride turns his chest and his legs a quarter round
// to face +x. A stride posed sideways
// (his front 90 degrees off his travel) fails here.
#include "model/anim/AnimFiles.h"
#include "model/anim/AnimationFixture.h"

#include "core/math/Vector3.h"
#include "model/ModelFlags.h"
#include "model/anim/AnimationSequence.h"
#include "model/data/KvMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

namespace kv::test {
namespace {

constexpr uint8_t KEEPER_ROOT_MOTION_BONE = 0x04;

std::string keeperAnimation(const std::string& name)
{
    std::ifstream file(std::string(KV_SAMPLES_DIR) + "/demo/anims/" + name + ".txt");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Degrees between two directions seen from above.
float offDegrees(const Vector3& a, const Vector3& b)
{
    return std::fabs(std::atan2(a.x * b.z - a.z * b.x, a.x * b.x + a.z * b.z)) * 57.29578f;
}

class KeeperStrideTest : public AnimationTest {
protected:
    void SetUp() override
    {
        AnimationTest::SetUp();
        // The figure's hips and the bones that hang from them (1.6 high),
        // each at its place about its parent; parents count from 1.
        struct Bone {
            const char* name;
            uint8_t parent;
            Vector3 place;
        } const bones[] = {
            {"bip01", 0, {0.0f, 0.848f, 0.0f}},
            {"bip01 spine", 1, {0.0f, 0.032f, 0.0f}},
            {"bip01 spine1", 2, {0.0f, 0.128f, 0.0f}},
            {"bip01 l thigh", 1, {-0.096f, 0.0f, 0.0f}},
            {"bip01 r thigh", 1, {0.096f, 0.0f, 0.0f}},
        };
        for (const Bone& b : bones) {
            MeshBone bone;
            bone.name = b.name;
            bone.parent = b.parent;
            bone.bind.translation = b.place;
            if (b.parent == 0)
                bone.flagByte = KEEPER_ROOT_MOTION_BONE;
            // From the spine up the figure's bones stand half turned about y.
            if (std::string_view(b.name) == "bip01 spine")
                bone.bind.rotation = {0.0f, 1.0f, 0.0f, 0.0f};
            mesh.bones.push_back(bone);
        }
        ModelAnimation& player = model->animation;
        for (int32_t bone = 0; bone < static_cast<int32_t>(mesh.bones.size()); ++bone)
            (void)player.skeleton.addBone(bone, mesh);
        player.rebind();
        model->animationSkeleton = &player.skeleton;
        model->flags |= ModelFlag::POTENTIALLY_VISIBLE | ModelFlag::IN_VIEW;
    }

    void play(const std::string& name)
    {
        std::unique_ptr<KvAnimData> data;
        ASSERT_GE(readAnimBytes(animBytes(animImage(keeperAnimation(name))), data, name.c_str()), 0);
        addAnimation(name, std::move(data));
        AnimationSequence sequence;
        ASSERT_TRUE(AnimationSequence::parse(sequence, "[" + name + "]", manager));
        ModelAnimation& player = model->animation;
        ASSERT_TRUE(player.channels[0].play(sequence, 0, false, false, false));
        player.flags |= ModelAnimation::FLAG_CHANNELS_ACTIVE;
    }
    // Where a posed bone's part of the figure faces, in the model's space:
    // a leg's +z, and -z from the spine up, whose bones stand half turned
    // so that head tracking, which turns -z to the target, turns them to
    // the figure's front.
    Vector3 front(const char* bone) const
    {
        const ModelSkeleton& posed = model->animation.skeleton;
        const int32_t index = posed.findBone(bone);
        EXPECT_GE(index, 0) << bone;
        if (index < 0)
            return {};
        const Vector3 z = posed.bones[static_cast<size_t>(index)].matrix.rotation.row[2];
        return std::string_view(bone).find("thigh") != std::string_view::npos ? z : -1.0f * z;
    }

    KvMesh mesh;
};

TEST_F(KeeperStrideTest, TheStrideFacesHisChestAndLegsTheWayItsRootMotionCarriesHim)
{
    play("stride");
    ModelAnimation& player = model->animation;
    Vector3 travel;
    int32_t judged = 0;
    // Two loops of 0.96 s in steps of 0.04 s.
    for (int32_t step = 0; step < 48; ++step) {
        SCOPED_TRACE(step);
        player.advance(worldStep(0.04), false);
        player.buildPose(worldStep(0.0), false, false);
        if (player.rootMotionActive)
            travel += player.rootMotion.translation;
        player.rootMotionActive = false;
        player.rootMotion = BoneTransform {{}, {}, {}};
        if (std::hypot(travel.x, travel.z) < 0.1f)
            continue;
        ++judged;
        EXPECT_LT(offDegrees(front("bip01 spine1"), travel), 10.0f) << "the chest";
        EXPECT_LT(offDegrees(front("bip01 l thigh"), travel), 10.0f) << "the left leg";
        EXPECT_LT(offDegrees(front("bip01 r thigh"), travel), 10.0f) << "the right leg";
    }
    EXPECT_GT(judged, 40);
    EXPECT_GT(travel.x, 2.0f) << "two strides along +x, the way a controller faces him";
    EXPECT_NEAR(travel.z, 0.0f, 1e-3f);
}

// Standing and turning in place under his controller he breathes his stand,
// which faces +x as his stride does, so that he ends a turn facing what the
// controller turned him to.
TEST_F(KeeperStrideTest, TheStandFacesTheWayAControllerFacesHim)
{
    play("stand");
    ModelAnimation& player = model->animation;
    const Vector3 facing {1.0f, 0.0f, 0.0f};
    for (int32_t step = 0; step < 50; ++step) {
        SCOPED_TRACE(step);
        player.advance(worldStep(0.04), false);
        player.buildPose(worldStep(0.0), false, false);
        EXPECT_LT(offDegrees(front("bip01 spine1"), facing), 10.0f) << "the chest";
        EXPECT_LT(offDegrees(front("bip01 l thigh"), facing), 10.0f) << "the left leg";
        EXPECT_LT(offDegrees(front("bip01 r thigh"), facing), 10.0f) << "the right leg";
    }
}

} // namespace
} // namespace kv::test
