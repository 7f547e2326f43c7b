// Which animation track drives each skeleton bone, by name and by the
// bone's channel weights.
#include "AnimationFixture.h"

#include "model/anim/BoneBinding.h"

namespace kv::test {

namespace {

using BoneBindingTest = AnimationTest;

TEST_F(BoneBindingTest, BonesTakeTheirTracksUnlessTheirWeightsMaskThem)
{
    // The tail's track carries the model name as a prefix, "hero:tail", and must still reach the
    // bone "tail" when "hero" is passed as the model name.
    auto data = makeAnimation(2, false,
        {{"arm", slide}, {"hero:tail", slide}, {"jaw", slide}, {"leg", slide}, {"brow", slide}});
    // The numbers after a name are channel weights. The ear has no track, so it stays unbound
    // whatever its weights are.
    skeleton.bones = {boneNamed("arm"), boneNamed("brow", 0.0f, 1.0f), boneNamed("ear"), boneNamed("jaw", 1.0f, 1.0f),
        boneNamed("leg", 0.0f), boneNamed("tail")};
    struct Case {
        int32_t mask;
        std::vector<std::string> tracks;    // per bone, "" for none
        const char* what;
    };
    // The jaw shows the difference between the masks: with weights 1 and 1 it is left out of the
    // body under mask 0 but bound under mask 3. The leg has a track, yet its weight of 0 keeps it
    // out of both.
    const Case cases[] = {
        {0, {"arm", "", "", "", "", "hero:tail"}, "body: face bones and unweighted bones are left out"},
        {3, {"", "brow", "", "jaw", "", ""}, "face: only the face's weights count"},
        {9, {"", "", "", "", "", ""}, "a mask index outside the weights binds nothing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DynArray<int32_t> map;
        const bool any = bindInstanceBones(skeleton, *data, map, c.mask, "hero");
        // The map has one entry for each bone, bound or not, so that it can be indexed by bone; -1
        // marks a bone without a track.
        ASSERT_EQ(map.count(), static_cast<int32_t>(skeleton.bones.size()));
        bool expectAny = false;
        for (size_t i = 0; i < c.tracks.size(); ++i) {
            const int32_t expected = c.tracks[i].empty() ? -1 : data->findTrack(c.tracks[i]);
            EXPECT_EQ(map[static_cast<int32_t>(i)], expected) << skeleton.bones[i].nameView();
            expectAny = expectAny || expected >= 0;
        }
        // The result tells whether at least one bone was bound, hence false for mask 9 although
        // the map is still filled with -1.
        EXPECT_EQ(any, expectAny);
    }
}

TEST_F(BoneBindingTest, AStaleOrderEmptiesTheMapAndAMissingMapFails)
{
    auto data = makeAnimation(2, false, {{"root", slide}});
    DynArray<int32_t> map;
    // Start with three entries, so that the count of 0 below proves the call emptied the map.
    ASSERT_TRUE(map.resize(3));
    skeleton.flags |= ModelSkeleton::SKELETON_ORDER_STALE;
    // A stale order counts as success with nothing bound, unlike the missing mask data below,
    // which returns false.
    EXPECT_TRUE(bindInstanceBones(skeleton, *data, map, 0, "hero"));
    EXPECT_EQ(map.count(), 0);
    // Clear the stale flag, so that the next result depends on the missing masks alone.
    skeleton.flags = 0;
    BoneMaskSource missing = skeletonBoneMasks();
    missing.available = false;
    missing.modelName = "hero";
    missing.mapName = "default";
    EXPECT_FALSE(bindInstanceBones(skeleton, *data, map, 0, "hero", missing));
    EXPECT_TRUE(logged("Expected character tracker data for model [hero] or [default]"));
}

} // namespace

} // namespace kv::test
