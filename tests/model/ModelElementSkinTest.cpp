// An element's skin update and bounds: the upload throttle of far skinned
// elements on the fixed pipeline, the one-shot update of a posed model, the
// skeleton-driven matrices, baked frames on the game clock, and the boxes.
#include "ElementOwnerFake.h"

#include "model/data/BakedFrameSampler.h"

#include <algorithm>

namespace kv {
namespace {

// A matrix that scales all three axes alike and does not rotate.
Matrix3 uniformAxes(float scale)
{
    Matrix3 axes;
    axes.row[0] = {scale, 0, 0};
    axes.row[1] = {0, scale, 0};
    axes.row[2] = {0, 0, scale};
    return axes;
}

// The three levels have identical meshes, so any difference in upload rate between them comes from
// the level's number. Six bones make index 3, which the tests below use, a valid one.
constexpr const char* LIMB_SOURCE = "element body\nlod 0 limb 6 0.1\nlod 1 limb 6 0.1\nlod 2 limb 6 0.1\n";

// skinnedInView prepares an element that has a skinned copy to write. uploadFrames then drives
// updateSkin and finds the frames that reached the device by reading the recorded graphics calls,
// so the tests observe real buffer writes and not just flags.
class ModelElementSkinTest : public test::ModelElementFixture {
protected:
    // A pushed skinned element in view on the fixed pipeline.
    std::unique_ptr<ModelElement> skinnedInView(const char* source = LIMB_SOURCE)
    {
        openTextures();
        owner.load(source);
        // Has to be set before the push, because only the fixed pipeline creates the skinned copy
        // whose uploads are counted.
        owner.video.details = 0;
        owner.data->allocated = true;
        auto element = std::make_unique<ModelElement>(owner, 0);
        EXPECT_TRUE(element->pushAllLods());
        // Set by hand after the push. Without it updateSkin uploads nothing.
        element->flags |= ModelElement::FLAG_IN_VIEW;
        return element;
    }
    // Runs forced updates of a posed model; the frames in which the skinned
    // copy was written to the device (a discarding lock of its buffer).
    std::vector<int32_t> uploadFrames(ModelElement& element, int32_t lod, int32_t frames)
    {
        // The flag stays on the owner after this returns. Since a bone pose makes a request
        // one-shot, the loop asks again in each frame by passing true.
        owner.flags |= ModelElement::MODEL_FLAG_BONE_POSE;
        std::vector<int32_t> uploads;
        for (int32_t frame = 0; frame < frames; ++frame) {
            // Earlier calls are dropped so that a lock counts for the frame it happened in.
            meshCalls().clear();
            element.updateSkin(lod, true);
            if (discardingLocks() > 0)
                uploads.push_back(frame);
        }
        return uploads;
    }
    int32_t discardingLocks()
    {
        int32_t locks = 0;
        // The argument count is tested before the fourth argument is read. Locks without the
        // discard bit are not counted.
        for (const platform::GfxCall& call : meshCalls().calls())
            if (call.name == "lock" && call.args.size() == 4 &&
                (static_cast<uint32_t>(call.args[3]) & platform::GFX_LOCK_DISCARD) != 0)
                ++locks;
        return locks;
    }
};

// All cases share one element, so its frame counter runs on from one case to the next and the
// first upload may fall on any frame of a period. 400 is a multiple of 1, 2 and 4, so the totals
// are still exact: 400, 200 and 100.
TEST_F(ModelElementSkinTest, FarElementsUploadOncePerTheirLevelsPeriod)
{
    auto element = skinnedInView();
    struct Case {
        bool throttle;
        int32_t lod;
        int32_t period;
    };
    // Defaults: periods 1, 2 and 4; without the setting every frame uploads.
    const std::vector<Case> cases = {{false, 2, 1}, {true, 0, 1}, {true, 1, 2}, {true, 2, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lod);
        SCOPED_TRACE(c.throttle);
        owner.settings.ffpAnimationLodUpdate = c.throttle;
        const std::vector<int32_t> uploads = uploadFrames(*element, c.lod, 400);
        // With fewer than two uploads the loop over the gaps would check nothing and pass.
        ASSERT_GE(uploads.size(), 2u);
        EXPECT_EQ(uploads.size(), static_cast<size_t>(400 / c.period));
        for (size_t k = 1; k < uploads.size(); ++k)
            EXPECT_EQ(uploads[k] - uploads[k - 1], c.period) << "across the counter's wrap too";
    }
}

TEST_F(ModelElementSkinTest, OnlyASeenElementWithASkinnedCopyUploads)
{
    auto element = skinnedInView();
    struct Case {
        bool elementInView;
        bool modelInView;
        bool uploads;
    };
    // Element and model must both be in view. Level 0 has a period of 1, so three frames give
    // three uploads whether or not the throttle is on.
    const std::vector<Case> cases = {{true, true, true}, {false, true, false}, {true, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elementInView);
        SCOPED_TRACE(c.modelInView);
        // Only the view bit changes. The flags left by the push have to survive, since the element
        // stays pushed through all cases.
        element->flags = c.elementInView ? (element->flags | ModelElement::FLAG_IN_VIEW)
                                         : (element->flags & ~ModelElement::FLAG_IN_VIEW);
        owner.inView = c.modelInView;
        EXPECT_EQ(uploadFrames(*element, 0, 3).size(), c.uploads ? 3u : 0u);
    }
}

TEST_F(ModelElementSkinTest, ABonePoseMakesTheSkeletonDrivenUpdateOneShot)
{
    auto element = skinnedInView();
    ModelElementLod& slot = element->lods[0];
    // A copy, because the slot is a reference and the update below overwrites the matrix.
    const Vector3 bone3 = slot.boneMatrices[3].origin;
    owner.pose = PoseMatrix::translation({0, 0, 10});
    element->updateSkin(0, true);
    EXPECT_NE(slot.boneMatrices[3].origin, bone3);
    EXPECT_NE(slot.flags & ModelElementLod::FLAG_SKIN_REQUESTED, 0u) << "without a bone pose it repeats";
    EXPECT_EQ(element->flags & 0xC0u, 0xC0u);

    owner.flags |= ModelElement::MODEL_FLAG_BONE_POSE;
    // Called without force, this still runs, because the request from the first update is pending.
    // With a bone pose the run also uses the request up.
    element->updateSkin(0, false);
    EXPECT_EQ(slot.flags & ModelElementLod::FLAG_SKIN_REQUESTED, 0u);
    const PoseMatrix before = slot.boneMatrices[3];
    // The pose moves again so that an update would be visible in the matrix. The two change bits
    // are cleared for the same reason: updateSkin raises them when it writes matrices, so they
    // must stay 0 here.
    owner.pose = PoseMatrix::translation({0, 0, 20});
    element->flags &= ~0xC0u;
    element->updateSkin(0, false);
    EXPECT_EQ(slot.boneMatrices[3], before) << "an update never requested keeps its matrices";
    EXPECT_EQ(element->flags & 0xC0u, 0u);
    EXPECT_TRUE(element->popAllLods(false));
}

TEST_F(ModelElementSkinTest, SkeletonDrivenMatricesFollowTheBonesAndThePlacement)
{
    struct Case {
        bool mapped;
        const char* what;
    };
    // The fake skeleton's bone k lies at (k, 0, 0); a bone no skeleton bone
    // drives keeps its bind placement in the model's space (its placement
    // carried by the mesh's), so its matrix only moves by the model's pose.
    const std::vector<Case> cases = {{true, "mapped bones"}, {false, "no skeleton bone drives them"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set before skinnedInView, which builds and pushes the element, and so before the level's
        // bones go to the skeleton.
        owner.mapBones = c.mapped;
        auto element = skinnedInView();
        ModelElementLod& slot = element->lods[0];
        owner.pose = PoseMatrix::translation({0, 0, 10});
        element->updateSkin(0, true);
        const MeshBone& bone = mesh(0, 0).bones[3];
        // With no rotation in any of the three, chaining the transforms comes down to adding their
        // origins, which is how the expected value is worked out. A rotated bone would make that
        // sum wrong, so the test stops here instead.
        ASSERT_EQ(bone.offset.rotation, Matrix3::identity());
        ASSERT_EQ(bone.placement.rotation, Matrix3::identity());
        ASSERT_EQ(mesh(0, 0).placement.rotation, Matrix3::identity());
        const Vector3 driven = c.mapped ? Vector3 {3, 0, 0} : bone.placement.origin + mesh(0, 0).placement.origin;
        // For the mapped case this is the bone's offset plus (3, 0, 0) plus (0, 0, 10), that is,
        // the offset moved by (3, 0, 10).
        const Vector3 expected = bone.offset.origin + driven + Vector3 {0, 0, 10};
        EXPECT_EQ(slot.boneMatrices[3].origin, expected);
        EXPECT_TRUE(element->popAllLods(false));
    }
}

TEST_F(ModelElementSkinTest, BakedFramesRunOnTheGameClockBetweenTwoFrames)
{
    openTextures();
    owner.load("element flag\nlod 0 limb 2 0.1\nlod 1 limb 2 0.1\nlod 2 limb 2 0.1\nbaked 9 2\n");
    // Frame k of bone b lies at (k, b, 0); the last level carries the frames.
    KvMesh& baked = mesh(0, 2);
    // Frames are stored bone by bone: with 9 frames each, bone 0 takes entries 0 to 8 and bone 1
    // entries 9 to 17.
    for (size_t bone = 0; bone < 2; ++bone)
        for (size_t frame = 0; frame < 9; ++frame)
            baked.bakedMatrices[bone * 9 + frame] =
                PoseMatrix::translation({static_cast<float>(frame), static_cast<float>(bone), 0});
    ModelElement element(owner, 0);
    EXPECT_TRUE(element.pushAllLods());
    // The phase shifts the position within the cycle, so it is fixed at zero, after the push, to
    // make the frames below predictable.
    element.lods[2].randomPhase = 0.0f;
    struct Case {
        double time;
        float frame;
        const char* what;
    };
    // Speed 2: the position is 2 x time; 8 frame steps per cycle.
    const std::vector<Case> cases = {
        {0.0, 0.0f, "the first frame"},
        {0.25, 4.0f, "half a cycle"},
        {0.3125, 5.0f, "a frame exactly"},
        {0.34375, 5.5f, "between frames 5 and 6"},
        {0.5 + 0.0625, 1.0f, "the next cycle"},
        {-0.0625, 7.0f, "before the clock's start"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        owner.time = c.time;
        element.flags &= ~0xC0u;
        // Baked levels need no request: the update runs without force and still raises both change
        // bits.
        element.updateSkin(2, false);
        // The frame is the fraction of 2 x time, times 8. At 0.34375 that is 0.6875 x 8 = 5.5, and
        // at 0.5625 the 1.125 wraps to 0.125, giving 1. At -0.0625 the -0.125 wraps upwards to
        // 0.875, giving 7.
        EXPECT_FLOAT_EQ(element.lods[2].boneMatrices[0].origin.x, c.frame);
        EXPECT_FLOAT_EQ(element.lods[2].boneMatrices[1].origin.x, c.frame);
        EXPECT_FLOAT_EQ(element.lods[2].boneMatrices[1].origin.y, 1.0f);
        EXPECT_EQ(element.flags & 0xC0u, 0xC0u);
    }
    EXPECT_TRUE(element.popAllLods(false));
}

TEST(BakedFrameSampler, BlendsAxesAndOriginAlikeAndRefusesWhatIsNotThere)
{
    PoseMatrix a = PoseMatrix::identity();
    PoseMatrix b = PoseMatrix::translation({4, 8, 12});
    b.rotation = uniformAxes(3.0f);
    const PoseMatrix mid = blendBakedFrames(a, b, 0.25f);
    // A quarter of the way from 1 to 3 is 1.5. The axes are blended linearly and keep the
    // resulting scale; they are not brought back to unit length.
    EXPECT_FLOAT_EQ(mid.rotation.row[0].x, 1.5f);
    EXPECT_EQ(mid.origin, (Vector3 {1, 2, 3})) << "the origin moves towards b as the axes do";

    KvMesh single;
    single.bakedFrameCount = 1;
    single.bakedMatrices = {PoseMatrix::translation({7, 0, 0})};
    PoseMatrix out;
    EXPECT_TRUE(sampleBakedFrame(single, 0, 0.75, out));
    EXPECT_EQ(out.origin.x, 7.0f) << "one frame is every frame";
    // Reset so that the last check can show that the three refusals, two for a bad bone index and
    // one for a mesh without frames, leave the output untouched.
    out = PoseMatrix::identity();
    EXPECT_FALSE(sampleBakedFrame(single, 1, 0.5, out));
    EXPECT_FALSE(sampleBakedFrame(single, -1, 0.5, out));
    KvMesh none;
    EXPECT_FALSE(sampleBakedFrame(none, 0, 0.5, out));
    EXPECT_EQ(out, PoseMatrix::identity());
}

TEST_F(ModelElementSkinTest, BoundsFollowThePlacementOfTheCurrentLevel)
{
    openTextures();
    owner.load("element crate\nlod 0 box 1 2 1\nlod 1 box 2 2 2\nlod 2 box 4 4 4\n");
    ModelElement element(owner, 0);
    EXPECT_TRUE(element.pushAllLods());
    struct Case {
        int32_t lod;
        PoseMatrix pose;
        Vector3 min;
        Vector3 max;
    };
    PoseMatrix doubled = PoseMatrix::translation({0, 1, 0});
    doubled.rotation = uniformAxes(2.0f);
    // In the third row the 1 x 2 x 1 box is doubled and then moved up by 1, so its height runs
    // from -2 + 1 = -1 to 2 + 1 = 3.
    const std::vector<Case> cases = {
        {0, PoseMatrix::translation({5, 0, 0}), {4.5f, -1, -0.5f}, {5.5f, 1, 0.5f}},
        {1, PoseMatrix::identity(), {-1, -1, -1}, {1, 1, 1}},
        {0, doubled, {-1, -1, -1}, {1, 3, 1}},
    };
    for (const Case& c : cases) {
        owner.pose = c.pose;
        element.currentLod = c.lod;
        // refreshBounds works from the owner's pose and the current level, so both are set first.
        // bounds then returns what it computed.
        element.refreshBounds();
        Vector3 min;
        Vector3 max;
        element.bounds(min, max);
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR((&min.x)[axis], (&c.min.x)[axis], 1e-5f) << c.lod << " axis " << axis;
            EXPECT_NEAR((&max.x)[axis], (&c.max.x)[axis], 1e-5f) << c.lod << " axis " << axis;
        }
        element.partBounds(c.lod, c.pose, min, max);
        EXPECT_NEAR(min.y, c.min.y, 1e-5f) << "the part boxes under the same placement";
        EXPECT_NEAR(max.y, c.max.y, 1e-5f);
    }
    EXPECT_TRUE(element.popAllLods(false));
}

TEST_F(ModelElementSkinTest, PartBoundsFollowSkeletonDrivenBonesAsTheWorldBoxesDo)
{
    auto element = skinnedInView();
    // The part's box rides on bone 3, which the fake skeleton puts at
    // (3, 0, 0).
    mesh(0, 0).parts[0]->box.bone = 3;
    owner.pose = PoseMatrix::translation({0, 0, 10});
    element->updateSkin(0, true);
    // The update has already put the owner's pose into the matrices. partBounds therefore has to
    // take that pose out again before it applies the one it is given.
    ASSERT_TRUE(element->lods[0].matricesInWorld);
    element->refreshBounds(0);
    // Starts inverted so that the first corner sets both limits.
    Vector3 worldMin {10000, 10000, 10000};
    Vector3 worldMax {-10000, -10000, -10000};
    for (const Vector3& corner : element->lods[0].partBoxes[0].box.corners)
        for (int axis = 0; axis < 3; ++axis) {
            (&worldMin.x)[axis] = std::min((&worldMin.x)[axis], (&corner.x)[axis]);
            (&worldMax.x)[axis] = std::max((&worldMax.x)[axis], (&corner.x)[axis]);
        }
    // The shift is the requested height less the 10 already in the matrices: 10 gives 0, 0 gives
    // -10 and 25 gives 15. Applying the pose twice would put the first row 10 too high.
    const struct {
        float placedAtZ;
        float shiftZ;
    } cases[] = {{10, 0}, {0, -10}, {25, 15}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.placedAtZ);
        Vector3 min;
        Vector3 max;
        element->partBounds(0, PoseMatrix::translation({0, 0, c.placedAtZ}), min, max);
        const Vector3 shift {0, 0, c.shiftZ};
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR((&min.x)[axis], (&worldMin.x)[axis] + (&shift.x)[axis], 1e-4f) << axis;
            EXPECT_NEAR((&max.x)[axis], (&worldMax.x)[axis] + (&shift.x)[axis], 1e-4f) << axis;
        }
    }
    EXPECT_TRUE(element->popAllLods(false));
}

} // namespace
} // namespace kv
