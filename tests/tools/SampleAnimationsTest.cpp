// The sample's animations and tracker maps as kvanim reads them, against
// the models as kvmodel makes them (the keeper's figure, the door with its
// hinge): a track or an entry under a name the model lacks would drive
// nothing, and the game would not say so.
#include "core/math/Quaternion.h"
#include "core/math/Rotation.h"
#include "kvanim/AnimSource.h"
#include "kvmodel/ModelSource.h"
#include "support/SampleData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

namespace kv {
namespace {

std::set<std::string> modelBones(const std::string& name)
{
    std::set<std::string> names;
    const ModelSourceResult source = parseModelSource(test::sampleText("models/" + name + ".model"));
    if (!source.model)
        return names;
    for (const auto& element : source.model->elements)
        for (const KvMesh& level : element->lods)
            for (const MeshBone& bone : level.bones)
                names.insert(bone.name);
    return names;
}

std::set<std::string> keeperBones() { return modelBones("keeper"); }

// The key of a channel at a frame (its last key past its end).
float keyAt(const AnimFileImage& animation, const AnimKeyChannel& channel, int32_t frame)
{
    const int32_t key = std::min(channel.firstKey + std::max(frame - channel.startFrame, 0), channel.lastKey);
    return animation.keys.at(static_cast<size_t>(key));
}

TEST(SampleAnimations, EachAnimationDrivesBonesOfItsModel)
{
    ASSERT_EQ(keeperBones().size(), 20u);
    const struct {
        const char* name;
        const char* model;
        bool loops;
        int32_t frames;
    } cases[] = {
        {"walk", "keeper", true, 25},
        {"stride", "keeper", true, 25},
        {"stand", "keeper", true, 50},
        {"idle", "keeper", true, 50},
        {"look", "keeper", false, 50},
        {"open", "door", false, 75},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::set<std::string> bones = modelBones(c.model);
        const AnimSourceResult source = parseAnimSource(test::sampleText(std::string("anims/") + c.name + ".txt"));
        ASSERT_TRUE(source.error.empty()) << source.error;
        const AnimFileImage& animation = source.animation;
        EXPECT_EQ((animation.flags & KvAnimData::ANIM_LOOP) != 0, c.loops);
        EXPECT_EQ(animation.frameCount, static_cast<uint32_t>(c.frames));
        ASSERT_FALSE(animation.tracks.empty());
        for (const AnimTrackImage& track : animation.tracks) {
            EXPECT_TRUE(bones.count(track.name)) << track.name;
            // A track replaces its bone's place: one that turns the bone
            // keeps it where the figure holds it.
            if (track.name != "bip01" && track.rotation[0].hasKeys()) {
                EXPECT_TRUE(track.translation[1].hasKeys()) << track.name << " has no place";
            }
        }
        if (c.loops) {
            // A loop's last frame is its first (the root one stride on).
            for (const AnimTrackImage& track : animation.tracks)
                for (const AnimKeyChannel& channel : track.rotation)
                    if (channel.hasKeys()) {
                        EXPECT_NEAR(keyAt(animation, channel, c.frames - 1), keyAt(animation, channel, 0), 1e-4f)
                            << track.name;
                    }
        }
    }
}

TEST(SampleAnimations, TheWalksRootMotionCarriesTheKeeperForward)
{
    const AnimSourceResult walk = parseAnimSource(test::sampleText("anims/walk.txt"));
    ASSERT_TRUE(walk.error.empty()) << walk.error;
    const auto root = std::find_if(walk.animation.tracks.begin(), walk.animation.tracks.end(),
                                   [](const AnimTrackImage& track) { return track.name == "bip01"; });
    ASSERT_NE(root, walk.animation.tracks.end());
    const AnimKeyChannel& forward = root->translation[2];
    ASSERT_TRUE(forward.hasKeys());
    float previous = keyAt(walk.animation, forward, 0);
    EXPECT_EQ(previous, 0.0f);
    for (int32_t frame = 1; frame < static_cast<int32_t>(walk.animation.frameCount); ++frame) {
        const float z = keyAt(walk.animation, forward, frame);
        EXPECT_GT(z, previous) << frame;
        previous = z;
    }
    EXPECT_NEAR(previous, 1.2f, 1e-4f) << "a stride of 1.2 m a loop";
    // Sideways and up the root stays put.
    for (const size_t axis : {size_t {0}, size_t {1}})
        for (int32_t frame = 0; frame < static_cast<int32_t>(walk.animation.frameCount); ++frame)
            EXPECT_EQ(keyAt(walk.animation, root->translation[axis], frame), 0.0f);
}

// The figure's bones from the spine up stand half turned about y in its
// bind, so that their -z, the axis head tracking turns, is its front; the
// spine carries that turn, the rest hold none of their own.
Matrix3 bindTurn(const std::string& bone)
{
    if (bone == "bip01 spine")
        return {{Vector3 {-1.0f, 0.0f, 0.0f}, Vector3 {0.0f, 1.0f, 0.0f}, Vector3 {0.0f, 0.0f, -1.0f}}};
    return Matrix3::identity();
}

// A bone's turn at a frame as the game builds it from the keys; its bind's
// turn for a bone without a track.
Matrix3 turnAt(const AnimFileImage& animation, const std::string& bone, int32_t frame)
{
    for (const AnimTrackImage& track : animation.tracks)
        if (track.name == bone && track.rotation[3].hasKeys())
            return quaternionToMatrix3(Quaternion {keyAt(animation, track.rotation[0], frame),
                keyAt(animation, track.rotation[1], frame), keyAt(animation, track.rotation[2], frame),
                keyAt(animation, track.rotation[3], frame)});
    return bindTurn(bone);
}

// The angle in degrees between two directions seen from above.
float headingDegrees(const Vector3& a, const Vector3& b)
{
    const float along = a.x * b.x + a.z * b.z;
    const float across = a.x * b.z - a.z * b.x;
    return std::fabs(std::atan2(across, along)) * 57.29578f;
}

// The figure's front is +z: its legs' +z, and its chest's -z (the bones
// from the spine up stand half turned). Under his controller the keeper faces his
// model's first axis (+x), which the controller turns the way he goes, and
// the stride's root motion carries him along it: the stride turns his body
// a quarter round so that his front, his chest and his legs, faces the way
// it carries him. His walk, which scripts play, carries him along his
// front as he stands.
TEST(SampleAnimations, TheKeeperFacesTheWayHisRootMotionCarriesHim)
{
    for (const char* name : {"stride", "walk"}) {
        SCOPED_TRACE(name);
        const AnimSourceResult source = parseAnimSource(test::sampleText(std::string("anims/") + name + ".txt"));
        ASSERT_TRUE(source.error.empty()) << source.error;
        const AnimFileImage& animation = source.animation;
        const auto root = std::find_if(animation.tracks.begin(), animation.tracks.end(),
            [](const AnimTrackImage& track) { return track.name == "bip01"; });
        ASSERT_NE(root, animation.tracks.end());
        const int32_t last = static_cast<int32_t>(animation.frameCount) - 1;
        Vector3 travel;
        for (int32_t axis = 0; axis < 3; ++axis)
            travel[axis] = keyAt(animation, root->translation[static_cast<size_t>(axis)], last) -
                keyAt(animation, root->translation[static_cast<size_t>(axis)], 0);
        ASSERT_GT(std::hypot(travel.x, travel.z), 1.0f) << "a stride a loop";
        const Vector3 front {0.0f, 0.0f, 1.0f};
        const Vector3 chestFront {0.0f, 0.0f, -1.0f};
        for (int32_t frame = 0; frame <= last; ++frame) {
            // Row vectors: a bone's turn, then its parents' in turn.
            const Vector3 chest = chestFront * (turnAt(animation, "bip01 spine1", frame) *
                                              turnAt(animation, "bip01 spine", frame));
            EXPECT_LT(headingDegrees(chest, travel), 10.0f) << "the chest at frame " << frame;
            for (const char* thigh : {"bip01 l thigh", "bip01 r thigh"}) {
                const Vector3 leg = front * turnAt(animation, thigh, frame);
                EXPECT_LT(headingDegrees(leg, travel), 10.0f) << thigh << " at frame " << frame;
            }
        }
    }
}

TEST(SampleAnimations, TheTrackerMapsCoverTheFigureAndWeighTheHeadAndEyes)
{
    const std::set<std::string> bones = keeperBones();
    for (const char* name : {"keeper", "default"}) {
        SCOPED_TRACE(name);
        const AnimMapSourceResult source =
            parseAnimMapSource(test::sampleText(std::string("anims/") + name + ".amap.txt"));
        ASSERT_TRUE(source.error.empty()) << source.error;
        std::set<std::string> mapped;
        for (const TrackerMapEntry& entry : source.map.entries) {
            const std::string bone(entry.nameView());
            mapped.insert(bone);
            SCOPED_TRACE(bone);
            // The body's animations reach every bone, the eyes included.
            EXPECT_FALSE(entry.masks(0));
            const float tracking = entry.trackingWeight();
            if (bone == "eyel" || bone == "eyer") {
                EXPECT_EQ(tracking, 1.0f);
            } else if (bone == "bip01 head") {
                EXPECT_GE(tracking, 0.5f);
                EXPECT_LE(tracking, 1.0f);
            } else if (bone.rfind("bip01 spine", 0) == 0) {
                EXPECT_GT(tracking, 0.0f);
                EXPECT_LT(tracking, 0.5f);
            }
        }
        EXPECT_EQ(mapped, bones);
    }
}

} // namespace
} // namespace kv
