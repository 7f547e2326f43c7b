// The distance rule of an element's level of detail: the choice over the
// ranges, and what the element and its model make of it.
#include "ElementOwnerFake.h"

#include "model/ModelLodRanges.h"

namespace kv {
namespace {

TEST(ElementLodChoice, PicksTheFarthestLevelTheRangesAndMaterialsAllow)
{
    struct Case {
        ModelLodRanges ranges;
        // Compared with the ranges as it stands, so both must be in the same measure.
        float d2;
        bool has1;
        bool has2;
        int32_t lod;
        bool hidden;
        const char* what;
    };
    // Reaching a range is enough: 400 gives level 2, 99 stays at level 0. A level without
    // materials falls back to the nearer one, and a lod1 of 0 means unset, not "from zero on".
    // Hiding does not change the level: at 1500 the choice is the same as without it, with the
    // hidden mark added.
    const std::vector<Case> cases = {
        {{100, 400, 0, -1}, 500, true, false, 1, false, "no LOD 2 materials: LOD 1"},
        {{100, 400, 0, -1}, 500, true, true, 2, false, "beyond lod2"},
        {{100, 400, 0, -1}, 400, true, true, 2, false, "the range itself counts"},
        {{100, 400, 0, -1}, 100, true, true, 1, false, "at lod1"},
        {{100, 400, 0, -1}, 99, true, true, 0, false, "near"},
        {{100, 400, 0, -1}, 500, false, false, 0, false, "no far materials at all"},
        {{0, 400, 0, -1}, 200, true, true, 0, false, "lod1 unset"},
        {{100, 400, 1000, -1}, 1500, true, false, 1, true, "beyond hide with LOD 1 only: hidden at LOD 1"},
        {{100, 400, 1000, -1}, 1500, true, true, 2, true, "hidden at LOD 2"},
        {{100, 400, 1000, -1}, 1500, false, false, 0, true, "hidden at LOD 0"},
        {{100, 400, 1000, -1}, 999, true, true, 2, false, "short of hide"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ElementLodChoice choice = chooseElementLod(c.ranges, c.d2, c.has1, c.has2);
        EXPECT_EQ(choice.lod, c.lod);
        EXPECT_EQ(choice.hiddenByDistance, c.hidden);
    }
}

TEST(ElementLodChoice, TheTextureLodRangeCountsFromZero)
{
    struct Case {
        float range;
        float d2;
        bool textureLod;
    };
    // A negative range switches texture LOD off, however far the element is, while 0 is a real
    // range. Unlike the level ranges, this one must be passed: 50 at range 50 is still false, 51
    // is true.
    const std::vector<Case> cases = {{-1, 1e9f, false}, {0, 0, false}, {0, 0.5f, true}, {50, 50, false}, {50, 51, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range);
        SCOPED_TRACE(c.d2);
        EXPECT_EQ(chooseElementLod({0, 0, 0, -1, -1, c.range}, c.d2, true, true).textureLod, c.textureLod);
    }
}

class ModelElementLodChoiceTest : public test::ModelElementFixture {};

TEST_F(ModelElementLodChoiceTest, TheElementKeepsItsLevelAndFlagsAndTellsTheModelOfAChange)
{
    openTextures();
    // No level 2 mesh: its slot pushes without materials.
    owner.load("element crate\nlod 0 box 1 1 1\nlod 1 box 1 1 1\n");
    ModelElement element(owner, 0);
    // The push succeeds although level 2 has no mesh. The missing materials are what later keeps
    // the choice at level 1 beyond 400.
    EXPECT_TRUE(element.pushAllLods());
    EXPECT_FALSE(element.hasMaterials(2));
    const ModelLodRanges ranges {100, 400, 1000, -1, -1, 600};
    struct Step {
        float d2;
        int32_t lod;
        uint32_t flags;
        // The total of changes the model has been told of since the start, not the number in this
        // step.
        int32_t changes;
    };
    // The first step moves from level 0 to 1 and counts one change. At 700 the texture range of
    // 600 is passed, and at 1500 the hide range too, but the level stays 1 and the count stays 1.
    // At 10 both flags must go again, and the return to level 0 is the second change.
    const std::vector<Step> steps = {
        {500, 1, 0, 1},
        {550, 1, 0, 1},
        {700, 1, ModelElement::FLAG_TEXTURE_LOD, 1},
        {1500, 1, ModelElement::FLAG_TEXTURE_LOD | ModelElement::FLAG_DISTANCE_HIDDEN, 1},
        {10, 0, 0, 2},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.d2);
        // Cleared before each step, so the flag compared with the return value below can only come
        // from this call.
        element.flags &= ~ModelElement::FLAG_CHANGED;
        const bool changed = element.chooseLod(ranges, s.d2);
        EXPECT_EQ(element.currentLod, s.lod);
        EXPECT_EQ(element.flags & (ModelElement::FLAG_TEXTURE_LOD | ModelElement::FLAG_DISTANCE_HIDDEN), s.flags);
        EXPECT_EQ(owner.lodChanges, s.changes);
        EXPECT_EQ((element.flags & ModelElement::FLAG_CHANGED) != 0, changed);
    }
    // A level drawn through an instancing group is never drawn simplified:
    // the mark of the level chosen counts.
    element.lods[1].flags |= ModelElementLod::FLAG_IN_GROUP;
    (void)element.chooseLod(ranges, 700);
    // The element stood at level 0 before this call, so its group flag must come from the level
    // just chosen. The same distance of 700 did set the texture flag in the steps above.
    EXPECT_EQ(element.currentLod, 1);
    EXPECT_NE(element.flags & ModelElement::FLAG_INSTANCED, 0u);
    EXPECT_EQ(element.flags & ModelElement::FLAG_TEXTURE_LOD, 0u);
    // The mark was set by hand and no group stands behind it, so it is taken off before the level
    // is popped.
    element.lods[1].flags &= ~ModelElementLod::FLAG_IN_GROUP;
    EXPECT_TRUE(element.popAllLods(false));
}

} // namespace
} // namespace kv
