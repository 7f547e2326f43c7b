// The pose family's behaviour by kind: the factory's refusal, camera types by
// name, model groups, which kinds take a size or a new placement, the copies
// of a kind's fields, and the report of a pose deleted with its live object.
#include "core/log/Logger.h"
#include "scene/pose/KvPosePoint.h"
#include "scene/pose/SamplePoses.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

// Runs each kind number from 0 up through the factory and the name table, then tries one number
// just past the last kind and one below zero.
TEST(KvPoseKinds, FactoryMakesTheSevenKindsAndRefusesOthers)
{
    for (int32_t kind = 0; kind < KVPOSE_KIND_COUNT; ++kind) {
        const std::unique_ptr<KvPose> pose = KvPose::create(kind);
        // An assertion that stops the test, because the lines after it dereference the pose.
        ASSERT_NE(pose, nullptr);
        EXPECT_EQ(pose->kind(), kind);
        EXPECT_EQ(pose->name(), "");
        // Number to name and back must give the same number, so two kinds cannot share a name.
        EXPECT_EQ(poseKindByName(poseKindName(kind)), kind);
    }
    // The message prints the number as eight hex digits of an unsigned 32-bit value, so -1 comes
    // out as 0xFFFFFFFF. Both pairs deduce to an int and a const char*, which lets them stand in
    // one braced list.
    for (const auto& [kind, message] : {std::pair{7, "Can't create KvPose: invalid type requested: 0x00000007"},
                                        std::pair{-1, "Can't create KvPose: invalid type requested: 0xFFFFFFFF"}}) {
        ScopedLogger log;
        EXPECT_EQ(KvPose::create(kind), nullptr);
        EXPECT_EQ(log->lastText(), message);
    }
}

TEST(KvPoseKinds, InitialValues)
{
    // getSize answers through this argument and returns whether the kind has a size, so the return
    // value is asserted before the size is compared.
    Vector3 size;
    ASSERT_TRUE(KvPose::create(KVPOSE_TRIGGER)->getSize(size));
    EXPECT_EQ(size, (Vector3{0.5f, 0.35f, 0.5f}));
    const auto model = KvPose::create(KVPOSE_MODEL);
    ASSERT_TRUE(model->getSize(size));
    EXPECT_EQ(size, (Vector3{1.0f, 1.0f, 1.0f}));
    // A placed rotation has axes of non-zero length, as the identity's (1, 0, 0) shows, so an
    // all-zero first row can stand for a model without a place.
    EXPECT_EQ(static_cast<KvPose_Model&>(*model).currentPose.rotation.row[0], Vector3{}) << "not placed yet";
    const auto camera = KvPose::create(KVPOSE_CAMERA);
    EXPECT_EQ(static_cast<KvPose_Camera&>(*camera).minRange, 1.0f);
    EXPECT_EQ(static_cast<KvPose_Camera&>(*camera).maxRange, 100.0f);
}

TEST(KvPoseKinds, NamesAreCutAt127Characters)
{
    // The 127 kept characters match the longest name the binary reader accepts, so a name cut here
    // can still be stored and loaded.
    KvPose_Point pose(std::string(200, 'n'), PoseMatrix::identity());
    EXPECT_EQ(pose.name(), std::string(127, 'n'));
}

TEST(KvPoseKinds, CameraTypeByNameEnding)
{
    // The ending counts together with its dot: "line" alone stays 0 while "pier.line" is 2. Only
    // the last ending decides, so "gate.pair.fixed" is 1 and not the 3 of ".pair".
    const struct {
        const char* name;
        int32_t type;
    } cases[] = {
        {"harbour", 0}, {"harbour.fixed", 1}, {"pier.line", 2}, {"boats.pair", 3},
        {"gull.flyer", 4}, {"gate.pair.fixed", 1}, {"line", 0}, {"", 0},
    };
    for (const auto& c : cases) {
        KvPose_Camera camera;
        camera.setName(c.name);
        EXPECT_EQ(KvPose_Camera::cameraType(camera), c.type) << c.name;
    }
}

TEST(KvPoseKinds, ModelGroupsByNameUpToTheFirstHash)
{
    // The part before the hash must be equal as a whole: "guard" and "guards" differ although one
    // begins the other. A name without a hash belongs to no group, so two poses both called
    // "guard" do not match.
    const struct {
        const char* name;
        KvPoseKind otherKind;
        const char* other;
        bool same;
    } cases[] = {
        {"guard#1", KVPOSE_MODEL, "guard#7", true},
        {"guard#1", KVPOSE_MODEL, "guard#1", true},
        {"guard", KVPOSE_MODEL, "guard", false},
        {"guard#1", KVPOSE_MODEL, "guards#1", false},
        {"guard#1", KVPOSE_TRIGGER, "guard#2", false},
    };
    for (const auto& c : cases) {
        KvPose_Model model;
        model.setName(c.name);
        const std::unique_ptr<KvPose> other = KvPose::create(c.otherKind);
        other->setName(c.other);
        EXPECT_EQ(model.sameGroup(*other), c.same) << c.name << " / " << c.other;
    }
    // The table had a Model asking about a Trigger; here the Trigger asks. Names that would group
    // two models do not help when either side is another kind.
    KvPose_Trigger trigger;
    trigger.setName("guard#1");
    KvPose_Model model;
    model.setName("guard#2");
    EXPECT_FALSE(trigger.sameGroup(model)) << "only a Model pose groups";
}

TEST(KvPoseKinds, SizesAndPlacementsByKind)
{
    // Differs from the sample placement, whose origin is (1, 2, 4), so the check at the end of the
    // loop can tell a pose that moved from one that stayed.
    const PoseMatrix moved = PoseMatrix::translation({9.0f, 9.0f, 9.0f});
    for (int32_t kind = 0; kind < KVPOSE_KIND_COUNT; ++kind) {
        const std::unique_ptr<KvPose> pose = test::samplePose(static_cast<KvPoseKind>(kind), "p");
        const bool sized = kind == KVPOSE_TRIGGER || kind == KVPOSE_MODEL || kind == KVPOSE_PARTICLE ||
                           kind == KVPOSE_LIGHT;
        // The sevens are a marker: for a kind without a size, getSize must return false and leave
        // the argument as it was, so they have to survive the call.
        Vector3 size{7.0f, 7.0f, 7.0f};
        EXPECT_EQ(pose->setSize({3.0f, 3.0f, 3.0f}), sized) << poseKindName(kind);
        EXPECT_EQ(pose->getSize(size), sized);
        const Vector3 expected = sized ? Vector3{3.0f, 3.0f, 3.0f} : Vector3{7.0f, 7.0f, 7.0f};
        EXPECT_EQ(size, expected) << poseKindName(kind);
        pose->setPose(moved, 0);
        // Model and Volume keep their stored placement when setPose is called; the other kinds
        // take the new one.
        const bool placed = kind != KVPOSE_MODEL && kind != KVPOSE_VOLUME;
        EXPECT_EQ(pose->pose, placed ? moved : test::samplePlacement()) << poseKindName(kind);
    }
}

TEST(KvPoseKinds, CopiesTheKindsFields)
{
    for (int32_t kind = 0; kind < KVPOSE_KIND_COUNT; ++kind) {
        const std::unique_ptr<KvPose> source = test::samplePose(static_cast<KvPoseKind>(kind), "p");
        const std::unique_ptr<KvPose> copy = KvPose::create(kind);
        // The record compared below also holds the name and the placement. Setting both by hand
        // leaves a kind's own fields as the only thing that can make the two records differ.
        copy->setName("p");
        copy->pose = source->pose;
        source->copyBodyTo(*copy);
        EXPECT_EQ(test::poseRecordOf(*copy), test::poseRecordOf(*source)) << poseKindName(kind);
    }
    // The loop cannot show these two fields: the sample model's face animation is empty, and the
    // record has no place for currentPose. They are given values here to prove that copyBodyTo
    // leaves the target's own ones alone.
    KvPose_Model model;
    model.faceAnimationName = "smile";
    model.currentPose = test::samplePlacement();
    KvPose_Model copy;
    model.copyBodyTo(copy);
    EXPECT_EQ(copy.faceAnimationName, "") << "the face animation stays";
    EXPECT_EQ(copy.currentPose, KvPose_Model::zeroPose()) << "where the model stands stays";
}

TEST(KvPoseKinds, LinksMoveBetweenPosesAndArePoppedWithoutRelease)
{
    KvPose_Particle from;
    // The number is only a link value; no live object is made for it. The link has to leave both
    // poses before they go out of scope, since a particle pose destroyed with a link reports it:
    // takeInstance empties the source and pop empties the target.
    from.instance = 5u;
    KvPose_Particle to;
    to.takeInstance(from);
    EXPECT_EQ(to.instance.word(), 5u);
    EXPECT_FALSE(from.hasInstance());
    EXPECT_TRUE(to.pop());
    EXPECT_FALSE(to.hasInstance());
    KvPose_Trigger trigger;
    trigger.instance = 3u;
    KvPose_Trigger copy;
    trigger.copyBodyTo(copy);
    EXPECT_FALSE(copy.hasInstance()) << "a trigger copy has no live trigger of its own";
    trigger.dropInstance();
    EXPECT_FALSE(trigger.hasInstance());
}

TEST(KvPoseKinds, DeletingAPoseWithItsLiveObjectReportsIt)
{
    const struct {
        KvPoseKind kind;
        const char* message;
    } cases[] = {
        {KVPOSE_MODEL, "Expected waypoint [door] model [chr_guard] release call before delete"},
        {KVPOSE_PARTICLE, "Expected waypoint [door] particle [-smoke] release call before delete"},
        {KVPOSE_LIGHT, "Expected waypoint [door] light [lamp] release call before delete"},
    };
    for (const auto& c : cases) {
        ScopedLogger log;
        {
            // The pose lives in its own block so that its destructor, which writes the report,
            // runs before the log is read.
            std::unique_ptr<KvPose> pose = test::samplePose(c.kind, "door");
            // A Model holds its link itself, while Particle and Light have theirs in
            // KvPoseEffectFields. The reference cast throws std::bad_cast for a kind with neither,
            // so a wrong row added to the table cannot pass unnoticed.
            if (auto* model = dynamic_cast<KvPose_Model*>(pose.get()))
                model->instance = 4u;
            else
                dynamic_cast<KvPoseEffectFields&>(*pose).instance = 4u;
        }
        EXPECT_EQ(log->lastText(), c.message);
    }
    // Same sample, but its link is never set, so the destructor has nothing to report.
    ScopedLogger log;
    { const std::unique_ptr<KvPose> pose = test::samplePose(KVPOSE_MODEL, "door"); }
    EXPECT_EQ(log->recordCount(), 0) << "a pose without a live object goes quietly";
}

} // namespace
} // namespace kv
