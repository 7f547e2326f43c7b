// A material's texture slots over packed texture files: which slots a type
// loads at each detail level with its sources present or absent, the
// normal-map pairing of terrain materials, the optional maps and the
// messages of what fails.
#include "kvmaterial/MaterialSource.h"
#include "render/resource/material/Material.h"
#include "render/resource/texture/TextureManagerFixture.h"

#include <set>

namespace kv {
namespace {

// The tests pack a set of named textures, open the package and allocate a material parsed from
// text, then read back which slots received a handler. The packed names decide the outcome,
// because the extra maps are looked up under the source's name plus a suffix, such as rock-n2 for
// the normal map of rock. The order is fixed: dds() for every file, then open(), then setup() and
// allocate(). One material and one video setting are shared by all cases of a test, and setup()
// replaces the state of the case before.
class MaterialAllocationTest : public test::TextureManagerFixture {
protected:
    void setup(const std::string& text, int32_t details)
    {
        video.details = details;
        MaterialSourceResult source = parseMaterialSource(text);
        ASSERT_NE(source.info, nullptr) << source.error;
        // The parsed info moves into the fixture because the local result is destroyed when this
        // helper returns.
        stored = std::move(source.info);
        // Whatever the case before had allocated is given back first, since allocate() refuses a
        // material that is already allocated.
        material.release(false);
        material.setup(*stored, video);
    }
    // The slots that have a handler.
    std::set<int32_t> attached() const
    {
        std::set<int32_t> slots;
        for (int32_t slot = 0; slot < MATERIAL_SLOT_COUNT; ++slot)
            if (material.texture(slot).currentHandler())
                slots.insert(slot);
        return slots;
    }

    MaterialVideo video;
    std::unique_ptr<MaterialInfo> stored;
    Material material;
};

// The text ends in a line break so that a case can append its type line directly.
constexpr const char* ALL_SOURCES = "diffuse rock\nlightmap light\nterrain sand\nenvironment sky\n";

TEST_F(MaterialAllocationTest, TypesByDetailLevelLoadTheirSlots)
{
    for (const char* name : {"rock", "rock-s", "rock-n2", "rock-b", "light", "light-lod", "sand", "sand-s",
             "sand-n2", "sand-b", "sky", "flat"})
        dds(name);
    ASSERT_TRUE(open());
    struct Case {
        const char* fields;
        int32_t details;
        std::set<int32_t> slots;
        int32_t normalMapMode;
        const char* what;
    };
    const std::string all = ALL_SOURCES;
    // Slots 0, 1 and 10 are loaded in every row. Type 34 shows the steps between levels: details 2
    // fills 0 to 6 and 10, details 1 loses the height map in slot 6, and details 0 keeps just the
    // three.
    const std::vector<Case> cases = {
        {"type 34", 0, {0, 1, 10}, 0, "details 0: no terrain, environment or normal maps"},
        {"type 34", 2, {0, 1, 2, 3, 4, 5, 6, 10}, 1, "the -b height map joins its normal map"},
        {"type 34", 1, {0, 1, 2, 3, 4, 5, 10}, 1, "details 1 with a lightmap: no height maps"},
        {"type 12", 2, {0, 1, 3, 5, 6, 10}, 1, "normal and height maps without specular"},
        {"type 30", 2, {0, 1, 3, 4, 5, 6, 7, 8, 9, 10}, 1, "terrain maps pair with the diffuse ones"},
        {"type 3", 2, {0, 1, 3, 10}, 0, "a plain type loads its sources only"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setup(all + c.fields, c.details);
        EXPECT_TRUE(material.allocate(*textures, video));
        EXPECT_TRUE(material.allocated);
        EXPECT_EQ(attached(), c.slots);
        EXPECT_EQ(material.normalMapMode, c.normalMapMode);
    }
    // Whatever the type, details 0 loads only the diffuse, lightmap,
    // specular and light mask slots.
    for (int32_t type = 0; type < MATERIAL_TYPE_COUNT; ++type) {
        SCOPED_TRACE(type);
        setup(all + "type " + std::to_string(type), 0);
        (void)material.allocate(*textures, video);
        // This is an upper bound: a type may load fewer of these slots, and whether its allocation
        // succeeds does not matter here.
        for (const int32_t slot : attached())
            EXPECT_TRUE(slot == 0 || slot == 1 || slot == 4 || slot == 7 || slot == 10) << slot;
    }
}

TEST_F(MaterialAllocationTest, ATerrainNormalMapMissingDisablesBothNormalMaps)
{
    // There is a normal map for rock but none for sand, so only the terrain half of the pair is
    // absent.
    for (const char* name : {"rock", "rock-n2", "sand"})
        dds(name);
    ASSERT_TRUE(open());
    setup("type 29\ndiffuse rock\nterrain sand", 2);
    EXPECT_TRUE(material.allocate(*textures, video));
    EXPECT_TRUE(logged("Expected compressed normal map for diffuse texture [rock]. Material nmap disabled"));
    EXPECT_EQ(material.normalMapMode, 0);
    // The file rock-n2 was packed, so an empty slot here shows that a usable map is dropped
    // together with its absent partner. The material itself still allocates, with diffuse and
    // terrain only.
    EXPECT_FALSE(material.texture(MATERIAL_SLOT_NORMAL_MAP).present());
    EXPECT_FALSE(material.texture(MATERIAL_SLOT_TERRAIN_NORMAL_MAP).present());
    EXPECT_EQ(attached(), (std::set<int32_t> {0, 3}));
}

TEST_F(MaterialAllocationTest, OptionalMapsFailSilentlyAndNeededOnesFailTheMaterial)
{
    dds("rock");
    dds("light");
    ASSERT_TRUE(open());
    setup("type 12\ndiffuse rock\nlightmap light", 2);
    EXPECT_TRUE(material.allocate(*textures, video));
    EXPECT_FALSE(logged(" Cannot allocate  texture [light-lod]: Not found")) << "the light mask is tried quietly";
    EXPECT_TRUE(logged("Can't allocate NormalMap texture [rock-n2]."));

    // Clearing the log makes sure that the last text comes from the second call. That call fails
    // but must leave the slots of the first one attached.
    game.log->clear();
    EXPECT_FALSE(material.allocate(*textures, video));
    EXPECT_EQ(game.log->lastText(), "Material already allocated");
    EXPECT_EQ(attached(), (std::set<int32_t> {0, 1}));

    // No file named stone is packed. Since setup() released the material first, the failure comes
    // from the diffuse texture and not from the earlier allocation.
    setup("type 3\ndiffuse stone", 2);
    EXPECT_FALSE(material.allocate(*textures, video));
    EXPECT_FALSE(material.allocated);
    EXPECT_TRUE(logged("Can't allocate Diffuse texture [stone]."));
}

TEST_F(MaterialAllocationTest, ValidationNamesEveryMissingSource)
{
    dds("rock");
    ASSERT_TRUE(open());
    const MaterialSourceResult source = parseMaterialSource("diffuse rock\nlightmap ghost\nterrain mist");
    ASSERT_NE(source.info, nullptr);
    // The check goes on after the first source it cannot find: the result is false, yet both ghost
    // and mist are reported, while the packed rock is not.
    EXPECT_FALSE(source.info->validateTextures(*textures));
    EXPECT_TRUE(logged("Invalid texture [Lightmap]"));
    EXPECT_TRUE(logged("Invalid texture [Terrain]"));
    EXPECT_FALSE(logged("Invalid texture [Diffuse]"));
}

} // namespace
} // namespace kv
