// A model's tracked bones: which bones the tracker map gives a tracker, a
// character whose map cannot be found, a head turning toward its target in
// the pose pass (and not with a hand close by), and the head tracker's part
// of the player's saved record.
#include "../ModelSceneFake.h"
#include "AnimFiles.h"

#include "core/log/Logger.h"
#include "core/resource/ResourceGame.h"
#include "core/stream/MemoryStream.h"
#include "core/time/CurrentTime.h"
#include "model/Model.h"
#include "model/anim/AnimationTrackerMapManager.h"
#include "model/anim/ModelAnimation.h"
#include "model/anim/ModelHeadTrackerWorld.h"
#include "model/data/KvMesh.h"
#include "support/StreamBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kv {
namespace {

// Checks how bones come by trackers and how a head then uses them, from hand-made meshes up to a
// saved record. Bones enter a skeleton together with a tracker map, which decides the bones that
// get a tracker and how strongly they follow. Pose tests set the head tracker's target directly
// and measure where the head ends up pointing, while the frame tests let the tracker choose its
// target through a fake scene. Between them, a round trip through a stream checks what of the head
// tracker is saved, what starts anew and what is refused.
MeshBone meshBone(const char* name, uint8_t parent, const Vector3& at)
{
    MeshBone bone;
    bone.name = name;
    bone.parent = parent;
    bone.bind.translation = at;
    return bone;
}

// A map from "weights bone" lines, kept in the byte order the file has.
AnimationMapData mapOf(std::initializer_list<std::pair<const char*, float>> tracking)
{
    AnimationMapData map;
    for (const auto& [name, weight] : tracking) {
        TrackerMapEntry entry;
        // Copies at most NAME_BYTES - 1 characters, which leaves the array's last byte alone; a
        // longer name would be cut.
        std::strncpy(entry.boneName.data(), name, TrackerMapEntry::NAME_BYTES - 1);
        // The tracking weight is the last of the five values; the tests vary that one and keep the
        // others fixed.
        entry.weight = {1.0f, 0.0f, 0.0f, 0.0f, weight};
        map.entries.push_back(entry);
    }
    // Sorting here lets a caller list the bones in any order and still get a map ordered by name.
    std::sort(map.entries.begin(), map.entries.end(),
              [](const TrackerMapEntry& a, const TrackerMapEntry& b) { return a.nameView() < b.nameView(); });
    return map;
}

TEST(ModelTracking, TheMapsTrackingWeightGivesTrackedBonesTheirTracker)
{
    struct Case {
        const char* bone;
        // The weight written to the map, as against the weight expected on the tracker below. The
        // head turns 0.5 into 0.5, but the spine bone turns 1.0 into 0.2, so the bone's own share
        // counts as well.
        float mapWeight;
        bool inMap;
        bool tracked;
        float weight;
        const char* what;
    };
    const Case cases[] = {
        {"bip01 head", 0.5f, true, true, 0.5f, "the head follows at the map's weight"},
        {"bip01 head", 0.0f, true, false, 0.0f, "a weight of 0 tracks nothing"},
        {"bip01 head", 1.0f, false, false, 0.0f, "no entry in the map, no tracker"},
        {"bip01 spine1", 1.0f, true, true, 0.2f, "a spine bone follows at its share"},
        {"eyeL", 1.0f, true, false, 0.0f, "names compare with their case"},
        {"eyel", 1.0f, true, true, 1.0f, "the eyes follow fully"},
        {"bip01 pelvis", 1.0f, true, false, 0.0f, "a bone not in the table"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KvMesh mesh;
        mesh.bones = {meshBone(c.bone, 0, {})};
        // A row without an entry still gets a map, one that names only "bip01". That keeps a
        // missing entry apart from a missing map, which is tried after the loop.
        const AnimationMapData map = c.inMap ? mapOf({{c.bone, c.mapWeight}}) : mapOf({{"bip01", 1.0f}});
        ModelSkeleton skeleton;
        ASSERT_EQ(skeleton.addBone(0, mesh, &map), 0);
        const SkeletonBone& bone = skeleton.bones[0];
        EXPECT_EQ((bone.flags & SkeletonBone::BONE_HAS_TRACKER) != 0, c.tracked);
        ASSERT_EQ(skeleton.boneTrackers.size(), c.tracked ? 1u : 0u);
        // The bone stores its tracker as an index into the skeleton's list, with -1 for none; the
        // first tracker made has index 0.
        EXPECT_EQ(bone.tracker, c.tracked ? 0 : -1);
        if (c.tracked) {
            EXPECT_FLOAT_EQ(skeleton.boneTrackers[0].weight, c.weight);
            // A fresh tracker is idle: adding the bone creates it but does not start it.
            EXPECT_FALSE(skeleton.boneTrackers[0].active());
        }
    }
    // Without a map (a model outside a game) the bones stay untracked.
    KvMesh mesh;
    mesh.bones = {meshBone("bip01 head", 0, {})};
    ModelSkeleton skeleton;
    (void)skeleton.addBone(0, mesh);
    EXPECT_TRUE(skeleton.boneTrackers.empty());
}

TEST(ModelTracking, ARemovedBoneFreesItsTrackerAndTheLastTrackerMovesIntoItsPlace)
{
    KvMesh mesh;
    // Added in this order the head, left eye and right eye take trackers 0, 1 and 2.
    mesh.bones = {meshBone("bip01 head", 0, {}), meshBone("eyel", 1, {}), meshBone("eyer", 1, {})};
    const AnimationMapData map = mapOf({{"bip01 head", 1.0f}, {"eyel", 1.0f}, {"eyer", 1.0f}});
    ModelSkeleton skeleton;
    for (int32_t i = 0; i < 3; ++i)
        (void)skeleton.addBone(i, mesh, &map);
    ASSERT_EQ(skeleton.boneTrackers.size(), 3u);
    EXPECT_EQ(skeleton.bones[static_cast<size_t>(skeleton.findBone("eyer"))].tracker, 2);

    (void)skeleton.removeLodBone(0, mesh);
    ASSERT_EQ(skeleton.boneTrackers.size(), 2u);
    // The bone is looked up again after the removal, since an index or reference taken earlier
    // need not fit the changed list.
    const SkeletonBone& right = skeleton.bones[static_cast<size_t>(skeleton.findBone("eyer"))];
    EXPECT_EQ(right.tracker, 0) << "the bone of the last tracker follows it";
    // Slot 0 held the head's tracker before. Checking the kind shows that the tracker itself moved
    // there, not just the index in the bone.
    EXPECT_EQ(skeleton.boneTrackers[0].kind, TRACKER_EYE);
    // The left eye sat neither in the freed slot nor in the last one, so its index stays 1.
    EXPECT_EQ(skeleton.bones[static_cast<size_t>(skeleton.findBone("eyel"))].tracker, 1);
}

TEST(ModelTracking, ACharacterWhoseMapCannotBeLoadedGetsNoBones)
{
    // Neither row supplies a map for "keeper" itself, so the default map alone decides the
    // outcome.
    struct Case {
        bool defaultMap;
        int32_t bones;
        const char* what;
    };
    const Case cases[] = {
        {false, 0, "neither its own map nor the default one: no bones"},
        {true, 2, "the default map serves a model without its own"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::ResourceGame game;
        if (c.defaultMap) {
            // The same five weights as in mapOf, with the tracking weight last, followed by a bone
            // name that contains a space.
            AnimMapSourceResult source = parseAnimMapSource("entry 1 0 0 0 1 bip01 head\n");
            ASSERT_EQ(source.error, "");
            game.file("default.amap", test::animMapBytes(source.map));
        }
        ASSERT_TRUE(game.start()) << game.log->lastText();
        AnimationTrackerMapManager maps(*game.context);
        test::ModelSceneFake scene;
        scene.trackerMapManager = &maps;
        Model model("keeper", PoseMatrix::identity());
        model.dataName = "keeper";
        model.setSceneHost(&scene);
        KvMesh mesh;
        mesh.bones = {meshBone("bip01", 0, {}), meshBone("bip01 head", 1, {0.0f, 1.6f, 0.0f})};
        std::vector<int32_t> boneMap;
        model.addLodBones(mesh, boneMap);
        EXPECT_EQ(model.boneCount(), c.bones);
        // The bone map has one entry for each of the mesh's two bones even when the model took
        // none of them, so its size says nothing about success.
        EXPECT_EQ(boneMap.size(), 2u);
        if (!c.defaultMap)
            EXPECT_EQ(game.log->lastText(), "Expected character tracker data for model [default]");
        else
            EXPECT_EQ(model.animation.skeleton.boneTrackers.size(), 1u);
        // Runs in both rows: giving back bones that were never taken must also leave the count at
        // 0.
        model.removeLodBones(mesh);
        EXPECT_EQ(model.boneCount(), 0);
        maps.releaseAll();
    }
}

// A character standing at the origin facing -z: a root, a head 1.6 up and a
// right hand either at its side or raised to its face. Its head looks at a
// point ahead and to the left, within the head's reach (look distance 4 ×
// 0.7) and well within the turn limit.
class TrackedHeadTest : public ::testing::Test {
protected:
    void build(const Vector3& hand)
    {
        KvMesh mesh;
        mesh.bones = {meshBone("bip01", 0, {}), meshBone("bip01 head", 1, {0.0f, 1.6f, 0.0f}),
                      meshBone("bip01 r hand", 1, hand)};
        // Only the head is named, so it owns the skeleton's one tracker, at index 0; the root and
        // the hand stay untracked.
        const AnimationMapData map = mapOf({{"bip01 head", 1.0f}});
        for (int32_t i = 0; i < 3; ++i)
            (void)model.animation.skeleton.addBone(i, mesh, &map);
        model.flags |= ModelFlag::ALWAYS_ANIMATE | ModelFlag::POTENTIALLY_VISIBLE | ModelFlag::IN_VIEW;
        // The target is set by hand because this model is given no scene to choose one from.
        HeadTracker& head = model.animation.headTracker;
        head.target = TARGET;
        head.hasTarget = 1;
        head.outsideDialog = 1;
        head.lookTimer = 5.0;
    }
    // How closely the head's forward axis points at the target after a few
    // seconds of poses (the smoothers settle).
    float facing()
    {
        CurrentTime time;
        // 61 poses at steps of 0.1 run from time 0 to 6.0, so each call to facing() starts the
        // clock at 0 again.
        for (int32_t step = 0; step <= 60; ++step) {
            time.world.time = 0.1 * step;
            model.animation.buildPose(time, false, false);
        }
        PoseMatrix pose;
        EXPECT_TRUE(model.getBoneWorldPose(pose, model.findBone("bip01 head")));
        // Both vectors have length 1, so the result is the cosine of the angle between them: 1 is
        // dead on target. Forward is the negated third row, as the character faces -z.
        return dot(normalized(TARGET - pose.origin), -1.0f * pose.rotation.row[2]);
    }

    // At the head's own height, so a sideways turn is enough. From the head at (0, 1.6, 0) the
    // offset is (-1, 0, -2), whose length of about 2.24 is inside the reach of 2.8.
    static constexpr Vector3 TARGET {-1.0f, 1.6f, -2.0f};
    Model model {"hero", PoseMatrix::identity()};
};

TEST_F(TrackedHeadTest, TheHeadTurnsTowardATargetWithinReach)
{
    // The hand hangs about 0.78 from the head, at (0.5, -0.6, 0) relative to it, which is far
    // enough not to hold the head still.
    build({0.5f, 1.0f, 0.0f});
    // Straight ahead the head is 26.6 degrees off the target (cosine 0.894);
    // only the idle sway keeps it from pointing exactly at it.
    EXPECT_GT(facing(), 0.99f);
}

TEST_F(TrackedHeadTest, AHandCloseToTheHeadKeepsItFromTurning)
{
    // Now the hand is only 0.2 below the head.
    build({0.0f, 1.4f, 0.0f});
    // The cosine of a head that has not turned: the offset (-1, 0, -2) against forward (0, 0, -1)
    // gives 2 / √5, about 0.894. The narrow tolerance leaves no room for a partial turn.
    EXPECT_NEAR(facing(), 2.0f / std::sqrt(5.0f), 1e-4f);
}

TEST_F(TrackedHeadTest, AFastChangeOfAnimationRestartsTheSmoothers)
{
    // The head must first be turned and its tracker running, or the restart below would have
    // nothing to undo.
    build({0.5f, 1.0f, 0.0f});
    (void)facing();
    BoneTracker& tracker = model.animation.skeleton.boneTrackers[0];
    ASSERT_TRUE(tracker.active());
    model.animation.flags |= ModelAnimation::FLAG_RESET_TRACKERS;
    CurrentTime time;
    // Later than the 6.0 at which facing() stopped, so time does not run backwards for the
    // tracker.
    time.world.time = 10.0;
    model.animation.buildPose(time, false, false);
    // The request is used up by one pose; left set, it would restart the smoothers on each
    // following one.
    EXPECT_EQ(model.animation.flags & ModelAnimation::FLAG_RESET_TRACKERS, 0u);
    // Restarted from the animated pose: the first output is that pose.
    const SkeletonBone& head = model.animation.skeleton.bones[static_cast<size_t>(model.findBone("bip01 head"))];
    // A quaternion and its negative are the same rotation, hence the absolute value. A result of 1
    // means no turn from the identity.
    EXPECT_NEAR(std::fabs(dot(head.local.rotation, Quaternion {0.0f, 0.0f, 0.0f, 1.0f})), 1.0f, 1e-5f);
}

TEST(ModelTracking, TheHeadTrackerComesBackFromThePlayersRecord)
{
    Model saved("hero", PoseMatrix::identity());
    HeadTracker& head = saved.animation.headTracker;
    // Values chosen to differ from one another, so that a field written or read in the wrong place
    // shows.
    head.flags = 0x7;
    head.target = {1.0f, 2.0f, -3.5f};
    head.hasTarget = 1;
    head.outsideDialog = 0;
    head.lookTimer = 3.0;
    MemoryStream stream;
    const int32_t written = saved.animation.write(stream);
    ASSERT_GT(written, 0);
    // flags, root motion (44), skeleton flags, then the head tracker.
    const std::string bytes = test::contentsOf(stream);
    // 4 + 44 + 4 puts the head tracker's record at byte 52. This sum must change with whatever is
    // written ahead of it.
    constexpr size_t AT = 4 + 44 + 4;
    ASSERT_GE(bytes.size(), AT + HeadTracker::RECORD_BYTES);
    uint32_t flags = 0;
    std::memcpy(&flags, bytes.data() + AT, 4);
    EXPECT_EQ(flags, 0x7u);
    // Inside the record the flags take bytes 0 to 3 and the target's three floats 4 to 15, so the
    // two single-byte fields follow at 16 and 17.
    EXPECT_EQ(bytes[AT + 16], 1);
    EXPECT_EQ(bytes[AT + 17], 0);

    Model read("hero", PoseMatrix::identity());
    MemoryStream in = test::memoryStreamOf(bytes);
    // Reading must consume as many bytes as were written, or whatever follows in a save would be
    // read from the wrong place.
    ASSERT_EQ(read.animation.read(in), written);
    const HeadTracker& back = read.animation.headTracker;
    EXPECT_EQ(back.flags, 0x7u);
    EXPECT_EQ(back.target, head.target);
    EXPECT_EQ(back.hasTarget, 1);
    EXPECT_EQ(back.outsideDialog, 0);
    EXPECT_EQ(back.lookTimer, 0.0) << "the timers start afresh";
    // The back pointer belongs to the model being read into; it must not refer to the one that was
    // saved.
    EXPECT_EQ(back.model, &read);

    // A target that is no position is refused, and so is the record.
    std::string damaged = bytes;
    const float nan = std::nanf("");
    // Byte 4 of the record is the target's x. Only this float is spoiled, and the stored byte for
    // having a target still says 1.
    std::memcpy(&damaged[AT + 4], &nan, 4);
    ScopedLogger log;
    Model refused("hero", PoseMatrix::identity());
    MemoryStream bad = test::memoryStreamOf(damaged);
    EXPECT_LT(refused.animation.read(bad), 0);
    // A refused record must not leave its target in force, although the flag in the stream was
    // set.
    EXPECT_EQ(refused.animation.headTracker.hasTarget, 0);
}

// A tracked character and the main character standing by, in a scene that
// knows where the main character's head is.
class HeadTrackerFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        KvMesh mesh;
        mesh.bones = {meshBone("bip01", 0, {}), meshBone("bip01 head", 1, {0.0f, 1.6f, 0.0f})};
        const AnimationMapData map = mapOf({{"bip01 head", 1.0f}});
        for (int32_t i = 0; i < 2; ++i)
            (void)watcher.animation.skeleton.addBone(i, mesh, &map);
        watcher.setSceneHost(&scene);
        scene.main = &hero;
        // The hero gets no skeleton here, so the fake scene answers for its head, under the key of
        // model name, colon and bone name.
        scene.bonePoses["hero:bip01 head"] = PoseMatrix::translation(HERO_HEAD);
        time.world.time = 1.0;
        time.world.delta = 0.04;
    }

    static constexpr Vector3 HERO_HEAD {1.0f, 1.7f, 0.0f};
    // Declared ahead of the watcher, which keeps a pointer to it: members are destroyed in reverse
    // order, so the scene outlives the model.
    test::ModelSceneFake scene;
    Model watcher {"watcher", PoseMatrix::identity()};
    Model hero {"hero", PoseMatrix::translation({1.0f, 0.0f, 0.0f})};
    CurrentTime time;
};

TEST_F(HeadTrackerFrameTest, TheFrameChoosesATargetOnlyForATrackedModelThatMayBeSeen)
{
    struct Case {
        uint32_t flags;
        // Stands in for visibility: the forced row lacks POTENTIALLY_VISIBLE and still gets a
        // target, while the row with no flags and no force is passed over.
        bool force;
        bool tracked;
        bool dialog;
        uint8_t hasTarget;
        Vector3 target;
        const char* what;
    };
    const Case cases[] = {
        {ModelFlag::POTENTIALLY_VISIBLE | ModelFlag::IN_VIEW, false, true, false, 1, HERO_HEAD,
         "in view: the main character's head close by"},
        {ModelFlag::IN_VIEW, true, true, false, 1, HERO_HEAD, "the main character itself is forced"},
        {ModelFlag::POTENTIALLY_VISIBLE, false, true, false, 0, {}, "out of view: looks at nothing"},
        {0, false, true, false, 7, {}, "not to be seen: left as it was"},
        {ModelFlag::POTENTIALLY_VISIBLE | ModelFlag::IN_VIEW, false, false, false, 7, {}, "no tracked bones: left alone"},
        {ModelFlag::POTENTIALLY_VISIBLE | ModelFlag::IN_VIEW, false, true, true, 1, {0.0f, 1.0f, -5.0f},
         "a dialog chooses"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        watcher.flags = c.flags;
        HeadTracker& head = watcher.animation.headTracker;
        // 7 is neither of the values a choice leaves behind, so a 7 afterwards proves that the
        // tracker was not touched, whereas 0 means it decided to look at nothing.
        head.hasTarget = 7;
        head.target = {};
        // Swapping the trackers out makes the watcher a model without tracked bones for one row.
        // They are swapped back at the end, because the later rows need them.
        std::vector<BoneTracker> kept;
        if (!c.tracked)
            kept.swap(watcher.animation.skeleton.boneTrackers);
        scene.dialog = c.dialog;
        scene.dialogTarget = c.dialog ? std::optional<Vector3>(Vector3 {0.0f, 1.0f, -5.0f}) : std::nullopt;
        watcher.animation.updateHeadTracker(time, c.force);
        EXPECT_EQ(head.hasTarget, c.hasTarget);
        EXPECT_EQ(head.target, c.target);
        // Reads 0 in the dialog row alone; that row stands last, so no other row starts from its
        // state.
        EXPECT_EQ(head.outsideDialog, c.dialog ? 0 : 1);
        if (!c.tracked)
            kept.swap(watcher.animation.skeleton.boneTrackers);
    }
}

TEST_F(HeadTrackerFrameTest, TheSceneAnswersForTheHeadTracker)
{
    ModelHeadTrackerWorld world(watcher, &scene, 0.04);
    // One candidate serves all the calls, so after a refusal only the returned bool counts, not
    // what the candidate still holds.
    LookCandidate candidate;
    ASSERT_TRUE(world.mainCharacter(candidate));
    // The position is where the hero stands, at its feet; the head is reported separately and
    // comes from the scene's bone pose.
    EXPECT_EQ(candidate.position, (Vector3 {1.0f, 0.0f, 0.0f}));
    EXPECT_TRUE(candidate.hasHead);
    EXPECT_EQ(candidate.head, HERO_HEAD);
    EXPECT_FALSE(world.nearestModel(candidate)) << "nobody near";
    scene.nearest = &watcher;
    EXPECT_FALSE(world.nearestModel(candidate)) << "a model is not its own candidate";
    // Making the watcher the main character removes the only other model it could look at by that
    // route.
    scene.main = &watcher;
    EXPECT_FALSE(world.mainCharacter(candidate)) << "the main character does not look at itself";
    EXPECT_EQ(world.worldDelta(), 0.04);

    struct Case {
        int32_t mode;
        bool lowers;
    };
    // 0 beside 1 and 11 beside 12 pin down where the answer flips, and -1 covers a negative mode.
    for (const Case c : {Case {1, true}, Case {11, true}, Case {12, false}, Case {0, false}, Case {-1, false}}) {
        scene.cameraMode = c.mode;
        EXPECT_EQ(world.lowersCrouchingTargets(), c.lowers) << "camera mode " << c.mode;
    }

    // Without a scene these questions must be answered with a plain no rather than by following
    // the null pointer.
    ModelHeadTrackerWorld alone(watcher, nullptr, 0.04);
    EXPECT_FALSE(alone.dialogActive());
    EXPECT_FALSE(alone.mainCharacter(candidate));
    EXPECT_FALSE(alone.lowersCrouchingTargets());
}

} // namespace
} // namespace kv
