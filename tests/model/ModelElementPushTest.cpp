// Pushing and popping an element's levels of detail for a model: the
// refusals, the fixed pipeline's skinned copies, the materials with their
// texture set, the lit and reflecting flags, the instancing conditions, the
// skeleton's bones, construction from the data's flags, release and describe.
#include "ElementOwnerFake.h"

#include "core/resource/kinds/LightSet.h"
#include "model/data/MeshInstanceMember.h"
#include "render/resource/material/Material.h"

#include <cstring>

namespace kv {
namespace {

// One element with three box levels, so index 0 is the only valid element here. Tests that need an
// index beyond the data start at 1.
constexpr const char* PUSH_CRATE_SOURCE = "element crate\nlod 0 box 1 2 1\nlod 1 box 1 2 1\nlod 2 box 1 2 1\n";
// The keeper's shape: a skinned body with three levels, a background rope,
// a baked flag and a crate.
constexpr const char* KEEPER_SOURCE = "element body\nlod 0 limb 20 0.1\nlod 1 limb 12 0.15\nlod 2 limb 4 0.5\n"
                                      "element bgrope\nlod 0 limb 3 0.2\nlod 1 limb 3 0.2\nlod 2 limb 3 0.2\n"
                                      "element flag\nlod 0 limb 4 0.2\nbaked 8 25\nlod 1 limb 4 0.2\nbaked 8 25\n"
                                      "lod 2 limb 4 0.2\nbaked 8 25\n"
                                      "element crate\nlod 0 box 1 1 1\nlod 1 box 1 1 1\nlod 2 box 1 1 1\n";

class ModelElementPushTest : public test::ModelElementFixture {};

// The same element object goes through all five steps, so each row starts from the state the row
// before it left behind. The last push shows that a popped slot can be used again.
TEST_F(ModelElementPushTest, ASlotIsPushedOnceAndPoppedOnce)
{
    openTextures();
    owner.load(PUSH_CRATE_SOURCE);
    ModelElement element(owner, 0);
    struct Step {
        bool push;
        bool result;
        const char* message;
        bool pushedAfter;
    };
    const std::vector<Step> steps = {
        {true, true, nullptr, true},
        {true, false, "Can't PUSH model element lod: POP first", true},
        {false, true, nullptr, false},
        {false, false, "Can't pop model LOD element: push first", false},
        {true, true, nullptr, true},
    };
    for (size_t k = 0; k < steps.size(); ++k) {
        SCOPED_TRACE(k);
        // The checks below read the last record and the record count, so both must concern this
        // step alone.
        game.log->clear();
        const bool result = steps[k].push ? element.pushLod(0, 0) : element.popLod(0, false);
        EXPECT_EQ(result, steps[k].result);
        if (steps[k].message) {
            EXPECT_EQ(game.log->lastText(), steps[k].message);
        } else {
            EXPECT_EQ(game.log->recordCount(), 0);
        }
        const ModelElementLod& slot = element.lods[0];
        const bool pushed = steps[k].pushedAfter;
        // A successful push raises both bits of 0xA0 and a pop clears both. Comparing with the
        // whole mask fails if only one of them is set.
        EXPECT_EQ(slot.flags & 0xA0u, pushed ? 0xA0u : 0u) << "a refused push leaves the slot as it was";
        EXPECT_EQ(slot.materials.size(), pushed ? 1u : 0u);
    }
}

TEST_F(ModelElementPushTest, TheFixedPipelineGivesSkinnedLevelsACopyToSkin)
{
    openTextures();
    owner.load(KEEPER_SOURCE);
    owner.data->allocated = true;
    struct Case {
        int32_t details;
        int32_t element;
        bool instances;
        const char* message;
        const char* what;
    };
    // Element numbers follow KEEPER_SOURCE: 0 is the body, 1 the rope, 2 the flag, 3 the crate.
    // Details 0 selects the fixed pipeline and 2 the shaders. Rows one and two differ only in that
    // value, as do rows three and four, so the change in result comes from the pipeline.
    const std::vector<Case> cases = {
        {0, 0, true, nullptr, "details 0: the keeper's levels get skinned instances"},
        {2, 0, false, nullptr, "shaders skin on the card"},
        {0, 1, false, "FFP optimization: Disable animations on object [crate_01](1)", "background elements stay still"},
        {2, 1, false, nullptr, "a background element is like any other with shaders"},
        {0, 2, false, nullptr, "baked frames need no skinned copy"},
        {0, 3, false, nullptr, "a rigid element has no bones"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        owner.video.details = c.details;
        game.log->clear();
        // Details are set before the element is built and pushed, and each case gets a fresh
        // element, so no flags carry over.
        ModelElement element(owner, c.element);
        EXPECT_TRUE(element.pushAllLods());
        for (int32_t lod = 0; lod < ModelElement::LOD_COUNT; ++lod) {
            EXPECT_EQ(element.lods[static_cast<size_t>(lod)].instance != nullptr, c.instances) << lod;
            // The copy is listed in the mesh as well as held by the slot, so both sides are
            // checked for each level.
            EXPECT_EQ(mesh(c.element, lod).skinnedInstances.size(), c.instances ? 1u : 0u) << lod;
        }
        if (c.message) {
            EXPECT_TRUE(loggedText(c.message));
        }
        EXPECT_TRUE(element.popAllLods(false));
        // The meshes are loaded once and shared by all cases. A copy left in the body's mesh by
        // the first case would make the second count 1 where it expects 0, so pop has to empty
        // both the slot and the mesh's list.
        for (int32_t lod = 0; lod < ModelElement::LOD_COUNT; ++lod) {
            EXPECT_EQ(element.lods[static_cast<size_t>(lod)].instance, nullptr);
            EXPECT_TRUE(mesh(c.element, lod).skinnedInstances.empty());
        }
    }
}

TEST_F(ModelElementPushTest, MaterialsAllocateTheirTexturesInTheElementsTextureSet)
{
    // Only set 2 gets a texture file, which is what makes sets 0 and 7 fail below. The file is in
    // place before the textures are opened.
    dds("crate-m02");
    openTextures();
    owner.load(PUSH_CRATE_SOURCE);
    setMaterial(0, 3, "crate");
    struct Case {
        uint32_t set;
        bool result;
        const char* message;
    };
    // Set 0 fails just as set 7 does, so it is no fallback. The number that ends the message is
    // the texture set asked for, while the material number stays 0.
    const std::vector<Case> cases = {
        {2, true, nullptr},
        {0, false, "Can't allocate material 0 for element [crate] texture 0"},
        {7, false, "Can't allocate material 0 for element [crate] texture 7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        game.log->clear();
        ModelElement element(owner, 0);
        EXPECT_EQ(element.pushLod(1, c.set), c.result);
        const ModelElementLod& slot = element.lods[1];
        // The material stays in the slot even when its texture could not be allocated. This check
        // stops the test before the next line indexes an empty list.
        ASSERT_EQ(slot.materials.size(), 1u);
        EXPECT_EQ(slot.materials[0]->variant, c.set);
        EXPECT_EQ(slot.flags & ModelElementLod::FLAG_PUSHED, ModelElementLod::FLAG_PUSHED);
        // FLAG_PUSHED is set in both outcomes and FLAG_PUSH_OK only on success. A false result
        // from pushLod can therefore mean a slot that was refused, or one that is now pushed and
        // still has to be popped.
        EXPECT_EQ((slot.flags & ModelElementLod::FLAG_PUSH_OK) != 0, c.result);
        if (c.message) {
            EXPECT_TRUE(loggedText(c.message));
            // The retry asks for set 2, whose texture exists, so the refusal comes from the slot's
            // state and not from the texture.
            EXPECT_FALSE(element.pushLod(1, 2)) << "a failed slot stays pushed until it is popped";
        }
        // Popping succeeds after a failed push too, and empties the material list that the failed
        // push had filled.
        EXPECT_TRUE(element.popLod(1, false));
        EXPECT_TRUE(slot.materials.empty());
    }
}

// Type 3 sets neither mark, 49 only the lit one, and 26 both. The slot and the element are checked
// separately, because the element has its own flags for the same two properties.
TEST_F(ModelElementPushTest, LitAndReflectingPartsMarkTheSlotAndTheElement)
{
    openTextures();
    owner.load(PUSH_CRATE_SOURCE);
    struct Case {
        int32_t type;
        bool lit;
        bool reflects;
    };
    const std::vector<Case> cases = {{3, false, false}, {49, true, false}, {26, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // This changes the shared model data, so it has to come before the push that reads it.
        // With a null texture name the push succeeds although the test provides no texture file.
        setMaterial(0, c.type, nullptr);
        game.log->clear();
        ModelElement element(owner, 0);
        EXPECT_TRUE(element.pushAllLods());
        EXPECT_EQ((element.lods[0].flags & ModelElementLod::FLAG_LIT) != 0, c.lit);
        EXPECT_EQ((element.lods[0].flags & ModelElementLod::FLAG_REFLECTS) != 0, c.reflects);
        EXPECT_EQ((element.flags & ModelElement::FLAG_LIT) != 0, c.lit);
        EXPECT_EQ((element.flags & ModelElement::FLAG_REFLECTS) != 0, c.reflects);
        // Masking with all three bits and comparing with the same three demands every one of them.
        // A plain test for non-zero would pass with just one set.
        EXPECT_EQ(element.flags & (ModelElement::FLAG_PUSHED | ModelElement::FLAG_CHANGED | ModelElement::FLAG_SKIN_CHANGED),
            ModelElement::FLAG_PUSHED | ModelElement::FLAG_CHANGED | ModelElement::FLAG_SKIN_CHANGED);
        EXPECT_TRUE(element.popAllLods(false));
        EXPECT_EQ(element.lods[0].flags & ModelElementLod::FLAG_LIT, 0u) << "pop clears the lit flag";
        EXPECT_EQ(element.flags & ModelElement::FLAG_PUSHED, 0u);
    }
}

// The first row is the accepted baseline. Each refusing row changes one value of it: the opacity,
// the element, the material type or one model flag. A failure thus points at a single condition,
// and the last row shows that a model flag as such does not refuse.
TEST_F(ModelElementPushTest, OnlyDrawnRigidPlainElementsOfAllowingModelsJoinInstancing)
{
    openTextures();
    owner.load(KEEPER_SOURCE);
    struct Case {
        int32_t element;
        int32_t type;
        float opacity;
        uint32_t modelFlags;
        bool joins;
        const char* what;
    };
    const std::vector<Case> cases = {
        {3, 3, 1.0f, 0, true, "a drawn rigid crate"},
        {3, 3, 0.0f, 0, false, "no part is drawn"},
        {0, 3, 1.0f, 0, false, "a skinned mesh"},
        {3, 26, 1.0f, 0, false, "a reflecting part"},
        {3, 3, 1.0f, 0x4000, false, "physics drives the skeleton"},
        {3, 3, 1.0f, 0x400000, false, "a registered shadow receiver"},
        {3, 3, 1.0f, 0x800000, false, "a path-grid debug object"},
        {3, 3, 1.0f, 0x100000, true, "other model flags do not matter"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Type and opacity are written again for each case because the crate's data is shared.
        // Otherwise the zero opacity of the second row would still hold in the later crate rows
        // and hide the condition they are about.
        setMaterial(c.element, c.type, nullptr, c.opacity);
        owner.flags = c.modelFlags;
        ModelElement element(owner, c.element);
        EXPECT_TRUE(element.pushAllLods());
        EXPECT_EQ(element.joinsInstancing(0), c.joins);
        EXPECT_TRUE(element.popAllLods(false));
    }
}

// Bones are added to the skeleton once per pushed level: the body has three skinned levels, so 3
// are counted although level 0 alone has 20 bones. The matrix count is that of level 0. The baked
// flag has 4 matrices but adds nothing to the skeleton.
TEST_F(ModelElementPushTest, SkinnedLevelsLendTheirBonesToTheSkeleton)
{
    openTextures();
    owner.load(KEEPER_SOURCE);
    struct Case {
        int32_t element;
        int32_t added;
        size_t matrices;
    };
    // Baked frames run without the skeleton; a rigid mesh adds none.
    const std::vector<Case> cases = {{0, 3, 20}, {2, 0, 4}, {3, 3, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        // The owner outlives the elements and its counters keep running, so they restart for each
        // case.
        owner.bonesAdded = 0;
        owner.bonesRemoved = 0;
        ModelElement element(owner, c.element);
        EXPECT_TRUE(element.pushAllLods());
        EXPECT_EQ(owner.bonesAdded, c.added);
        EXPECT_EQ(element.lods[0].boneMatrices.size(), c.matrices);
        // Push sizes the list and leaves each matrix at identity. No skin update has run yet.
        for (const PoseMatrix& matrix : element.lods[0].boneMatrices)
            EXPECT_EQ(matrix, PoseMatrix::identity());
        EXPECT_TRUE(element.popAllLods(false));
        // Additions and removals must balance, or the skeleton would go on counting users that are
        // gone.
        EXPECT_EQ(owner.bonesRemoved, c.added);
        EXPECT_TRUE(element.lods[0].boneMatrices.empty());
    }
}

TEST_F(ModelElementPushTest, ElementsBeyondTheDataStayUnshownAndTouchNothing)
{
    openTextures();
    owner.load(PUSH_CRATE_SOURCE);
    // The crate data has one element, so 1 is the first index past the end, 40 lies far past it
    // and -1 before the start.
    for (const int32_t index : {1, 40, -1}) {
        SCOPED_TRACE(index);
        ModelElement element(owner, index);
        EXPECT_EQ(element.flags & ModelElement::FLAG_SHOWN, 0u);
        EXPECT_EQ(element.name(), "NULL");
        EXPECT_FALSE(element.pushLod(0, 0));
        EXPECT_FALSE(element.popLod(0, false));
        EXPECT_FALSE(element.joinsInstancing(0));
        // These two calls return nothing. What matters is that they can be made on an element
        // without data, and that the slot is still unpushed at the end of the loop.
        element.updateSkin(0, true);
        element.refreshBounds();
        Vector3 min;
        Vector3 max;
        element.partBounds(0, PoseMatrix::identity(), min, max);
        // With nothing to enclose, the box comes back inverted, its minimum at 10000 and its
        // maximum at -10000. Callers must not take it for a real extent.
        EXPECT_EQ(min.x, 10000.0f);
        EXPECT_EQ(max.x, -10000.0f);
        EXPECT_FALSE(element.lods[0].pushed());
    }
    // Without model data an element is nothing at all.
    owner.data.reset();
    // Index 0 was valid a moment ago. Without the data it behaves like an index out of range.
    ModelElement element(owner, 0);
    EXPECT_EQ(element.flags & ModelElement::FLAG_SHOWN, 0u);
    EXPECT_EQ(element.name(), "NULL");
    EXPECT_FALSE(element.pushLod(0, 0));
}

TEST_F(ModelElementPushTest, ConstructionFollowsTheDataElementsFlags)
{
    openTextures();
    owner.load(PUSH_CRATE_SOURCE);
    struct Case {
        uint32_t dataFlags;
        bool debug;
        bool shown;
        uint32_t modelFlags;
        bool message;
    };
    // The last two rows differ only in the debug setting: a hidden element is unshown either way,
    // but the message appears only with debug on.
    const std::vector<Case> cases = {
        {0, false, true, 0, false},
        {KvModelElement::FLAG_NO_LEADING_ROOT, false, true, ModelElement::MODEL_FLAG_ROOTLESS, false},
        {KvModelElement::FLAG_HIDDEN, false, false, 0, false},
        {KvModelElement::FLAG_HIDDEN, true, false, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dataFlags);
        owner.data->elements[0]->flags = c.dataFlags;
        owner.debug = c.debug;
        // The constructor can write to the owner, as the second row shows by raising
        // MODEL_FLAG_ROOTLESS. Without this reset the flag would still be there in the third row,
        // which expects 0.
        owner.flags = 0;
        game.log->clear();
        const ModelElement element(owner, 0);
        EXPECT_EQ((element.flags & ModelElement::FLAG_SHOWN) != 0, c.shown);
        EXPECT_EQ(owner.flags, c.modelFlags);
        EXPECT_EQ(loggedText("Hide custom model [crate_01] element [crate]"), c.message);
    }
}

TEST_F(ModelElementPushTest, ReleaseNamesWhatIsStillHeldInOrder)
{
    openTextures();
    owner.load(KEEPER_SOURCE);
    // The fixed pipeline gives each body level a skinned copy, and the three messages about
    // instances below depend on it.
    owner.video.details = 0;
    ModelElement element(owner, 0);
    EXPECT_TRUE(element.pushAllLods());
    // Set by hand, since nothing in this test joins instancing. It brings out the second expected
    // message.
    element.flags |= ModelElement::FLAG_INSTANCED;
    game.log->clear();
    element.release();
    std::vector<std::string> texts;
    for (int32_t i = 0; i < game.log->recordCount(); ++i)
        texts.push_back(game.log->record(i).text);
    std::vector<std::string> expected = {" Can't right delete model [crate_01] element: Release first",
        "Can't release model [crate_01] element [body]: Release static instance first"};
    // Each level adds three complaints, in the order pushed, materials, instance. With the two
    // above that makes 2 + 3 x 3 = 11 records, and the comparison covers their order as well as
    // their text.
    for (int32_t lod = 0; lod < ModelElement::LOD_COUNT; ++lod)
        for (const char* text : {"Pop model element lod before releasing", "Model lod materials not deallocated",
                 "Model lod instance not deallocated"})
            expected.emplace_back(text);
    EXPECT_EQ(texts, expected);
    EXPECT_EQ(element.flags & ModelElement::FLAG_SHOWN, 0u);
    // The complaints do not stop the release: materials and copies are let go all the same.
    EXPECT_TRUE(element.lods[0].materials.empty());
    EXPECT_EQ(element.lods[0].instance, nullptr);

    // A popped element releases quietly once hidden.
    ModelElement quiet(owner, 3);
    EXPECT_TRUE(quiet.pushAllLods());
    EXPECT_TRUE(quiet.popAllLods(false));
    // Construction sets the shown flag, so it has to be cleared as well as the levels popped
    // before release has nothing to report.
    quiet.flags &= ~ModelElement::FLAG_SHOWN;
    game.log->clear();
    quiet.release();
    EXPECT_EQ(game.log->recordCount(), 0);
}

TEST_F(ModelElementPushTest, DescribeGivesTheLookInstancingCompares)
{
    openTextures();
    owner.load(PUSH_CRATE_SOURCE);
    LightSet day;
    std::strcpy(day.name, "keeper_day");
    struct Case {
        uint32_t set;
        int32_t sceneValue;
        const LightSet* lights;
        const char* lightName;
    };
    const std::vector<Case> cases = {{0, -1, nullptr, "UNDEFINED"}, {3, 12, &day, "keeper_day"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lightName);
        owner.sceneValue = c.sceneValue;
        ModelElement element(owner, 0);
        element.setTextureSet(c.set);
        element.lightSet = c.lights;
        ModelElementInfo info;
        // Filling the array first exposes whatever describe leaves unwritten. "keeper_day" takes
        // 10 characters and a terminator, and the check on the last byte fails if the tail still
        // holds an 'x'.
        info.lightSetName.fill('x');
        element.describe(info);
        EXPECT_EQ(info.textureSet, c.set);
        EXPECT_EQ(info.sceneValue, c.sceneValue);
        EXPECT_STREQ(info.lightSetName.data(), c.lightName);
        EXPECT_EQ(info.lightSetName.back(), '\0') << "the rest of the name is zero";
    }
}

TEST_F(ModelElementPushTest, ATextureSetChangePushesAShownElementAgain)
{
    dds("crate-m02");
    dds("crate-m03");
    openTextures();
    owner.load(PUSH_CRATE_SOURCE);
    setMaterial(0, 3, "crate");
    ModelElement element(owner, 0);
    element.setTextureSet(2);
    EXPECT_TRUE(element.pushAllLods());
    // Asking for the set already in use succeeds and leaves the element pushed.
    EXPECT_TRUE(element.applyTextureSet(2)) << "the same set changes nothing";
    EXPECT_TRUE(element.applyTextureSet(3));
    EXPECT_FALSE(loggedText("Connected reflection for crate_01:crate (crate_data)"));
    EXPECT_EQ(element.textureSet(), 3u);
    // Looking at the last level shows that the new set reached beyond level 0.
    EXPECT_EQ(element.lods[2].materials[0]->variant, 3);
    EXPECT_NE(element.flags & ModelElement::FLAG_PUSHED, 0u);
    // When the new set cannot be loaded, the element does not return to set 3. It loses its pushed
    // flag, and the caller learns of it from the false result.
    EXPECT_FALSE(element.applyTextureSet(5)) << "no texture of set 5";
    EXPECT_EQ(element.flags & ModelElement::FLAG_PUSHED, 0u);

    // An element not pushed keeps the set for its next push.
    ModelElement waiting(owner, 0);
    // There is nothing to push again here, so the call only stores the set and reports success.
    EXPECT_TRUE(waiting.applyTextureSet(2));
    EXPECT_EQ(waiting.textureSet(), 2u);
    EXPECT_FALSE(waiting.lods[0].pushed());
    EXPECT_TRUE(element.popAllLods(false));

    // A reflecting part is named once the new set is pushed.
    setMaterial(0, 26, "crate");
    ModelElement water(owner, 0);
    water.setTextureSet(2);
    EXPECT_TRUE(water.pushAllLods());
    // This check has to precede the change of set, because the same text is expected in the log
    // right after it.
    EXPECT_FALSE(loggedText("Connected reflection for crate_01:crate (crate_data)")) << "the model's push names it";
    EXPECT_TRUE(water.applyTextureSet(3));
    EXPECT_TRUE(loggedText("Connected reflection for crate_01:crate (crate_data)"));
    EXPECT_TRUE(water.popAllLods(false));
}

} // namespace
} // namespace kv
