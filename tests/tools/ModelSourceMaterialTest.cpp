// kvmodel's description of an element's parts: the material line sets the
// kind, texture, weight value, light class, colours and gloss of every level
// of its element,
// those made before it and after it; a limb's parts declare their bone
// count; a rigid shape can be moved; a light can hang on a bone. Wrong lines
// name the line and what it takes.
#include "kvmodel/ModelSource.h"
#include "scene/light/SceneModelLight.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace kv {
namespace {

TEST(ModelSourceMaterial, TheMaterialReachesEveryLevelOfItsElementOnly)
{
    const ModelSourceResult source = parseModelSource("element sea\n"
                                                      "lod 0 plane 4 4\n"
                                                      "material kind 27 texture Sea_Water weight 0.25 light-class 1\n"
                                                      "material environment 0.1 0.25 0.35 specular 0 0 0 gloss 16\n"
                                                      "lod 1 plane 4 4\n"
                                                      "element rock\n"
                                                      "lod 0 box 1 1 1\n");
    ASSERT_TRUE(source.model) << source.error;
    ASSERT_EQ(source.model->elements.size(), 2u);
    for (int32_t lod : {0, 1}) {
        SCOPED_TRACE(lod);
        const MaterialInfo& material = source.model->elements[0]->lods[static_cast<size_t>(lod)].parts.at(0)->material;
        EXPECT_EQ(material.block.type, 27);
        EXPECT_EQ(material.block.opacity, 0.25f);
        EXPECT_EQ(material.block.lightGroup, 1);
        EXPECT_EQ(material.block.environmentColour, (std::array<float, 3> {0.1f, 0.25f, 0.35f}));
        EXPECT_EQ(material.block.specularColour, (std::array<float, 3> {0.0f, 0.0f, 0.0f}));
        EXPECT_EQ(material.block.gloss, 16.0f);
        EXPECT_TRUE(material.sources[MATERIAL_SOURCE_DIFFUSE].present());
        // Texture names are looked up in lower case.
        EXPECT_EQ(material.sources[MATERIAL_SOURCE_DIFFUSE].name(), "sea_water");
    }
    // The next element starts from a fresh material.
    const MaterialInfo& rock = source.model->elements[1]->lods[0].parts.at(0)->material;
    const MaterialBlock fresh;
    EXPECT_EQ(rock.block.type, fresh.type);
    EXPECT_EQ(rock.block.opacity, fresh.opacity);
    EXPECT_EQ(rock.block.environmentColour, fresh.environmentColour);
    EXPECT_FALSE(rock.sources[MATERIAL_SOURCE_DIFFUSE].present());
}

TEST(ModelSourceMaterial, ALimbsPartDeclaresItsBonesAndARigidPartNone)
{
    const ModelSourceResult source = parseModelSource("element body\nlod 0 limb 7 0.2\nlod 1 box 1 1 1\n");
    ASSERT_TRUE(source.model) << source.error;
    EXPECT_EQ(source.model->elements[0]->lods[0].parts.at(0)->material.block.modelMaximum, 7);
    EXPECT_EQ(source.model->elements[0]->lods[1].parts.at(0)->material.block.modelMaximum, 0);
}

TEST(ModelSourceMaterial, ARigidShapeGoesWhereAtPutsIt)
{
    const ModelSourceResult source =
        parseModelSource("element head\nlod 0 box 0.5 0.5 0.5 at 0 2 0\nlod 1 cylinder 0.5 1 4 at 1 0 0\n");
    ASSERT_TRUE(source.model) << source.error;
    const KvMesh& box = source.model->elements[0]->lods[0];
    EXPECT_FLOAT_EQ(box.placement.origin.y, 2.0f);
    EXPECT_FLOAT_EQ(box.box.halfSize.y, 0.25f);
    // The cylinder stands on its origin: its centre is half its height up.
    const KvMesh& cylinder = source.model->elements[0]->lods[1];
    EXPECT_FLOAT_EQ(cylinder.placement.origin.x, 1.0f);
    EXPECT_FLOAT_EQ(cylinder.placement.origin.y, 0.5f);
}

TEST(ModelSourceMaterial, ALightHangsOnTheBoneItNames)
{
    const ModelSourceResult source = parseModelSource("light lamp 0 1 0 3 lantern\nlight free 0 1 0 3\n");
    ASSERT_TRUE(source.model) << source.error;
    ASSERT_EQ(source.model->lights.size(), 2u);
    EXPECT_EQ(dynamic_cast<const SceneModelLight&>(*source.model->lights[0]).light().bone, "lantern");
    EXPECT_EQ(dynamic_cast<const SceneModelLight&>(*source.model->lights[1]).light().bone, "");
}

TEST(ModelSourceMaterial, WrongLinesAreNamed)
{
    const std::string shapes = "lod shapes: box <x> <y> <z>, cylinder <radius> <height> <segments>, plane <width> "
                               "<depth>, each with [at <x> <y> <z>], or limb <bones> <length>";
    const std::string usage = "material takes [kind <n>] [texture <name>] [weight <w>] [light-class <n>] "
                              "[environment <r g b>] [specular <r g b>] [gloss <g>]";
    const struct {
        std::string text;
        std::string error;
    } cases[] = {
        {"material kind 3\n", "line 1: material before any element"},
        {"element a\nmaterial\n", "line 2: " + usage},
        {"element a\nmaterial kind\n", "line 2: " + usage},
        {"element a\nmaterial kind 63\n", "line 2: " + usage},
        {"element a\nmaterial kind -1\n", "line 2: " + usage},
        {"element a\nmaterial weight heavy\n", "line 2: " + usage},
        {"element a\nmaterial colour red\n", "line 2: " + usage},
        {"element a\nmaterial environment 1 1\n", "line 2: " + usage},
        {"element a\nmaterial specular 1 1 blue\n", "line 2: " + usage},
        {"element a\nmaterial kind 27 gloss\n", "line 2: " + usage},
        {"element a\nmaterial texture " + std::string(128, 't') + "\n", "line 2: " + usage},
        {"element a\nlod 0 box 1 1 1 at 0 up 0\n", "line 2: at takes <x> <y> <z>"},
        {"element a\nlod 0 box 1 1 at 0 1 0\n", "line 2: " + shapes},
        {"element a\nlod 0 limb 3 1 at 0 1 0\n", "line 2: " + shapes},
        {"light lamp 0 1 0 3 bone extra\n", "line 1: light takes <id> <x> <y> <z> <radius> [bone]"},
    };
    for (const auto& c : cases) {
        const ModelSourceResult source = parseModelSource(c.text);
        EXPECT_FALSE(source.model) << c.text;
        EXPECT_EQ(source.error, c.error) << c.text;
    }
}

} // namespace
} // namespace kv
