// kvmodel's description of an element's parts: the material line sets the
// kind, texture, weight value, light class, colours and gloss of every level
// of its element,
// those made before it and after it; a limb's parts declare their bone
// count; a rigid shape can be moved; a light can hang on a bone; a rigid
// element carries named bones that skin nothing; vertex
// colours and binormals choose the levels' stream and reach their vertices;
// a disc is a fan round its centre. Wrong lines name the line and what it
// takes.
#include "core/math/Rotation.h"
#include "kvmodel/ModelSource.h"
#include "render/device/mesh/KvMeshStream.h"
#include "scene/light/SceneModelLight.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace kv {
namespace {

TEST(ModelSourceMaterial, TheMaterialReachesEveryLevelOfItsElementOnly)
{
    const ModelSourceResult source = parseModelSource("element sea\n"
                                                      "lod 0 plane 4 4\n"
                                                      "material kind 27 texture Sea_Water weight 0.25 light-class 1\n"
                                                      "material environment 0.1 0.25 0.35 specular 0 0 0 gloss 16\n"
                                                      "material draw-kind 0\n"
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
        EXPECT_EQ(material.block.drawKind, 0) << "its front faces alone";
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
    EXPECT_EQ(rock.block.drawKind, fresh.drawKind);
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
    // The mesh is placed at the centre of its box, its boxes stand in the
    // model's space there, and its vertices about it in its own space.
    const KvMesh& box = source.model->elements[0]->lods[0];
    EXPECT_FLOAT_EQ(box.placement.origin.y, 2.0f);
    EXPECT_FLOAT_EQ(box.box.placement.origin.y, 2.0f);
    EXPECT_FLOAT_EQ(box.parts.at(0)->box.placement.origin.y, 2.0f);
    EXPECT_FLOAT_EQ(box.box.halfSize.y, 0.25f);
    // The cylinder stands on its origin: its centre is half its height up.
    const KvMesh& cylinder = source.model->elements[0]->lods[1];
    EXPECT_FLOAT_EQ(cylinder.placement.origin.x, 1.0f);
    EXPECT_FLOAT_EQ(cylinder.placement.origin.y, 0.5f);
    for (const KvMesh* mesh : {&box, &cylinder}) {
        const KvMeshStream& stream = *mesh->streams.at(0);
        Vector3 low {1e9f, 1e9f, 1e9f};
        Vector3 high {-1e9f, -1e9f, -1e9f};
        for (int32_t i = 0; i < stream.count(); ++i) {
            Vector3 p;
            ASSERT_TRUE(stream.get(i, VERTEX_POSITION, p));
            low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
            high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
        }
        EXPECT_NEAR(low.x + high.x, 0.0f, 1e-5f);
        EXPECT_NEAR(low.y + high.y, 0.0f, 1e-5f);
        EXPECT_NEAR(low.z + high.z, 0.0f, 1e-5f);
        EXPECT_FLOAT_EQ(high.y - low.y, mesh->box.halfSize.y * 2.0f);
    }
}

TEST(ModelSourceMaterial, ALimbsBonesStandInItsMeshsSpace)
{
    // Three bones of 0.5 up y: the mesh's centre is 0.75 up, the joints at
    // 0, 0.5 and 1 in the model stand at -0.75, -0.25 and 0.25 about it, and
    // each offset carries a vertex of the mesh into its bone's own space.
    const ModelSourceResult source = parseModelSource("element body\nlod 0 limb 3 0.5\n");
    ASSERT_TRUE(source.model) << source.error;
    const KvMesh& limb = source.model->elements[0]->lods[0];
    EXPECT_FLOAT_EQ(limb.placement.origin.y, 0.75f);
    ASSERT_EQ(limb.bones.size(), 3u);
    const KvMeshStream& stream = *limb.streams.at(0);
    for (size_t b = 0; b < limb.bones.size(); ++b) {
        SCOPED_TRACE(b);
        const MeshBone& bone = limb.bones[b];
        EXPECT_FLOAT_EQ(bone.placement.origin.y, 0.5f * static_cast<float>(b) - 0.75f);
        // The ring of vertices at the bone's joint lies at height 0 in the
        // bone's own space.
        Vector3 joint;
        ASSERT_TRUE(stream.get(static_cast<int32_t>(b) * 4, VERTEX_POSITION, joint));
        EXPECT_NEAR(joint.y + bone.offset.origin.y, 0.0f, 1e-5f);
    }
}

TEST(ModelSourceMaterial, AFiguresBonesAreNamedChainedAndPlaced)
{
    // A figure 2 high: its root at the hips carries the root-motion flag;
    // every other bone hangs from an earlier one; each bind transform
    // carries the parent's joint to the bone's, so the chain of them gives
    // the joint, which the placement holds about the mesh's centre, and the
    // bone's axes, which the placement holds too (the offset undoes it).
    // Head tracking turns a bone's -z to its target: from the spine up the
    // bones' -z is the figure's front, +z; the legs keep the model's axes.
    const ModelSourceResult source = parseModelSource("element body\nlod 0 figure 2\n");
    ASSERT_TRUE(source.model) << source.error;
    const KvMesh& figure = source.model->elements[0]->lods[0];
    ASSERT_EQ(figure.bones.size(), 20u);
    ASSERT_TRUE(figure.skinsVertices());
    EXPECT_EQ(figure.parts[0]->material.block.modelMaximum, 20);
    EXPECT_EQ(figure.bones[0].name, "bip01");
    EXPECT_EQ(figure.bones[0].parent, 0);
    EXPECT_EQ(figure.bones[0].flagByte, 0x04);
    std::vector<PoseMatrix> worlds;
    for (size_t b = 0; b < figure.bones.size(); ++b) {
        SCOPED_TRACE(figure.bones[b].name);
        const MeshBone& bone = figure.bones[b];
        EXPECT_EQ(bone.paletteSlot, b + 1);
        EXPECT_LE(bone.parent, b);
        if (b > 0) {
            EXPECT_EQ(bone.flagByte, 0);
        }
        PoseMatrix world {quaternionToMatrix3(bone.bind.rotation), bone.bind.translation};
        if (bone.parent != 0)
            world.multiply(worlds[bone.parent - 1u]);
        worlds.push_back(world);
        const Vector3 placed = bone.placement.origin + figure.placement.origin;
        for (int32_t axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(placed[axis], world.origin[axis], 1e-5f) << axis;
            for (int32_t row = 0; row < 3; ++row)
                EXPECT_NEAR(bone.placement.rotation(row, axis), world.rotation(row, axis), 1e-6f) << row << axis;
        }
        PoseMatrix undone = bone.placement;
        undone.multiply(bone.offset);
        for (int32_t axis = 0; axis < 3; ++axis)
            EXPECT_NEAR(undone.origin[axis], 0.0f, 1e-6f) << axis;
        const bool upper = bone.name.find("thigh") == std::string::npos && bone.name.find("calf") == std::string::npos &&
            bone.name.find("foot") == std::string::npos && bone.name != "bip01";
        EXPECT_NEAR(world.rotation.row[2].z, upper ? -1.0f : 1.0f, 1e-6f) << "the bone's z against the front";
    }
    // The bones the trackers look for by name, and the head above the hands.
    std::vector<std::string> names;
    for (const MeshBone& bone : figure.bones)
        names.push_back(bone.name);
    for (const char* name : {"bip01 spine", "bip01 spine1", "bip01 spine2", "bip01 head", "eyel", "eyer",
                             "bip01 l hand", "bip01 r hand"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    const auto at = [&](const char* name) {
        return worlds[static_cast<size_t>(std::find(names.begin(), names.end(), name) - names.begin())].origin;
    };
    EXPECT_GT(at("bip01 head").y, at("bip01 l hand").y);
    EXPECT_NEAR(at("bip01 head").y, 1.72f, 1e-5f);
    // Every vertex is skinned to a bone of the figure, the feet reach the
    // ground and the head stays below the figure's height.
    const KvMeshStream& stream = *figure.streams.at(0);
    float lowest = 1e9f;
    float highest = -1e9f;
    for (int32_t v = 0; v < stream.count(); ++v) {
        Vector3 position;
        uint32_t bone = 0;
        ASSERT_TRUE(stream.get(v, VERTEX_POSITION, position));
        ASSERT_TRUE(stream.get(v, VERTEX_BLENDINDICES, bone));
        EXPECT_LT(bone, 20u);
        lowest = std::min(lowest, position.y + figure.placement.origin.y);
        highest = std::max(highest, position.y + figure.placement.origin.y);
    }
    EXPECT_NEAR(lowest, 0.0f, 1e-5f);
    EXPECT_LE(highest, 2.0f);
}

TEST(ModelSourceMaterial, ColoursAndBinormalsChooseTheStreamOfTheLevelsMadeAfterThem)
{
    const ModelSourceResult source = parseModelSource("element door bump\n"
                                                      "lod 0 box 1 1 1\n"
                                                      "colours FF8A5A2C FF102030\n"
                                                      "lod 1 box 1 1 1\n"
                                                      "element plain\n"
                                                      "lod 0 plane 1 1\n");
    ASSERT_TRUE(source.model) << source.error;
    const struct {
        const KvMesh& mesh;
        bool binormals;
        bool colours;
        const char* what;
    } cases[] = {
        {source.model->elements[0]->lods[0], true, false, "bump, before the colours"},
        {source.model->elements[0]->lods[1], true, true, "bump, after the colours"},
        {source.model->elements[1]->lods[0], false, false, "a new element starts plain"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(c.mesh.streams.size(), 1u);
        const KvMeshStream& stream = *c.mesh.streams[0];
        EXPECT_EQ(stream.has(VERTEX_BINORMAL), c.binormals);
        EXPECT_EQ(stream.has(VERTEX_COLOR), c.colours);
        EXPECT_TRUE(stream.has(VERTEX_NORMAL));
    }
    // Vertex i takes colour i modulo their count; every binormal is a unit
    // vector across its face.
    const KvMeshStream& coloured = *source.model->elements[0]->lods[1].streams[0];
    for (int32_t i = 0; i < 4; ++i) {
        uint32_t colour = 0;
        ASSERT_TRUE(coloured.get(i, VERTEX_COLOR, colour));
        EXPECT_EQ(colour, i % 2 == 0 ? 0xFF8A5A2Cu : 0xFF102030u) << i;
    }
    for (int32_t i = 0; i < coloured.count(); ++i) {
        Vector3 normal;
        Vector3 binormal;
        ASSERT_TRUE(coloured.get(i, VERTEX_NORMAL, normal));
        ASSERT_TRUE(coloured.get(i, VERTEX_BINORMAL, binormal));
        EXPECT_FLOAT_EQ(dot(normal, binormal), 0.0f) << i;
        EXPECT_FLOAT_EQ(dot(binormal, binormal), 1.0f) << i;
    }
}

TEST(ModelSourceMaterial, ADiscIsAFanFromItsCentreFacingForward)
{
    const ModelSourceResult source = parseModelSource("element lamp\n"
                                                      "colours FFFFFFFF FFE04020 FFE0C020 FF40C040\n"
                                                      "lod 0 disc 0.3 3 at 0 1 0\n");
    ASSERT_TRUE(source.model) << source.error;
    const KvMesh& disc = source.model->elements[0]->lods[0];
    const KvMeshStream& stream = *disc.streams[0];
    ASSERT_EQ(stream.count(), 4);
    EXPECT_EQ(disc.indices.size(), 9u) << "a triangle a segment";
    Vector3 centre;
    Vector3 top;
    Vector3 facing;
    ASSERT_TRUE(stream.get(0, VERTEX_POSITION, centre));
    ASSERT_TRUE(stream.get(1, VERTEX_POSITION, top));
    ASSERT_TRUE(stream.get(0, VERTEX_NORMAL, facing));
    EXPECT_FLOAT_EQ(disc.placement.origin.y + centre.y, 1.0f);
    EXPECT_FLOAT_EQ(disc.placement.origin.y + top.y, 1.3f);
    EXPECT_FLOAT_EQ(facing.z, 1.0f);
    for (size_t i = 0; i < disc.indices.size(); i += 3)
        EXPECT_EQ(disc.indices[i], 0u) << "every triangle starts at the centre";
    uint32_t colour = 0;
    ASSERT_TRUE(stream.get(0, VERTEX_COLOR, colour));
    EXPECT_EQ(colour, 0xFFFFFFFFu) << "the centre takes the first colour";
    ASSERT_TRUE(stream.get(3, VERTEX_COLOR, colour));
    EXPECT_EQ(colour, 0xFF40C040u);
}

TEST(ModelSourceMaterial, ALightHangsOnTheBoneItNames)
{
    const ModelSourceResult source = parseModelSource("light lamp 0 1 0 3 lantern\nlight free 0 1 0 3\n");
    ASSERT_TRUE(source.model) << source.error;
    ASSERT_EQ(source.model->lights.size(), 2u);
    EXPECT_EQ(dynamic_cast<const SceneModelLight&>(*source.model->lights[0]).light().bone, "lantern");
    EXPECT_EQ(dynamic_cast<const SceneModelLight&>(*source.model->lights[1]).light().bone, "");
}

TEST(ModelSourceMaterial, ARigidElementsBonesSkinNothingOnEveryRigidLevel)
{
    const ModelSourceResult source = parseModelSource("element body\n"
                                                      "lod 0 box 1.4 1.4 1.4\n"
                                                      "bone top 0 0.5 0\n"
                                                      "bone side 0.7 0 0\n"
                                                      "lod 1 box 1 1 1\n"
                                                      "element arm\n"
                                                      "lod 0 limb 2 0.5\n");
    ASSERT_TRUE(source.model) << source.error;
    for (int32_t lod : {0, 1}) {
        SCOPED_TRACE(lod);
        const KvMesh& mesh = source.model->elements[0]->lods[static_cast<size_t>(lod)];
        ASSERT_EQ(mesh.bones.size(), 2u);
        EXPECT_FALSE(mesh.skinsVertices());
        EXPECT_EQ(mesh.bones[0].name, "top");
        EXPECT_EQ(mesh.bones[0].paletteSlot, 0);
        EXPECT_EQ(mesh.bones[0].parent, 0);
        EXPECT_FLOAT_EQ(mesh.bones[0].placement.origin.y, 0.5f);
        EXPECT_FLOAT_EQ(mesh.bones[0].offset.origin.y, -0.5f);
        EXPECT_FLOAT_EQ(mesh.bones[1].placement.origin.x, 0.7f);
        EXPECT_EQ(mesh.parts.at(0)->material.block.modelMaximum, 0);
    }
    EXPECT_TRUE(source.model->elements[0]->lods[2].bones.empty()) << "a level never made has no bones";
    EXPECT_TRUE(source.model->elements[1]->lods[0].skinsVertices()) << "the next element starts without them";
}

TEST(ModelSourceMaterial, WrongLinesAreNamed)
{
    const std::string shapes = "lod shapes: box <x> <y> <z>, cylinder <radius> <height> <segments>, plane <width> "
                               "<depth>, disc <radius> <segments>, each with [at <x> <y> <z>], limb <bones> "
                               "<length> or figure <height>";
    const std::string colours = "colours takes one or more <AARRGGBB>";
    const std::string usage = "material takes [kind <n>] [texture <name>] [weight <w>] [light-class <n>] "
                              "[environment <r g b>] [specular <r g b>] [gloss <g>] [draw-kind <0-2>]";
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
        {"element a\nmaterial draw-kind 3\n", "line 2: " + usage},
        {"element a\nmaterial draw-kind -1\n", "line 2: " + usage},
        {"element a\nmaterial texture " + std::string(128, 't') + "\n", "line 2: " + usage},
        {"element a\nlod 0 box 1 1 1 at 0 up 0\n", "line 2: at takes <x> <y> <z>"},
        {"element a\nlod 0 box 1 1 at 0 1 0\n", "line 2: " + shapes},
        {"element a\nlod 0 limb 3 1 at 0 1 0\n", "line 2: " + shapes},
        {"light lamp 0 1 0 3 bone extra\n", "line 1: light takes <id> <x> <y> <z> <radius> [bone]"},
        {"colours FFFFFFFF\n", "line 1: colours before any element"},
        {"element a\ncolours\n", "line 2: " + colours},
        {"element a\ncolours FFFFFF\n", "line 2: " + colours},
        {"element a\ncolours FFFFFFFFF\n", "line 2: " + colours},
        {"element a\ncolours FFFFFFFF red\n", "line 2: " + colours},
        {"element a\ncolours -FFFFFFF\n", "line 2: " + colours},
        {"element a\nlod 0 disc 0.3 2\n", "line 2: disc takes <radius> <segments 3..256>"},
        {"element a\nlod 0 disc 0.3\n", "line 2: " + shapes},
        {"element a lit\n", "line 1: unknown element flag [lit]"},
        {"bone top 0 1 0\n", "line 1: bone before any element"},
        {"element a\nbone top 0 1\n", "line 2: bone takes <name> <x> <y> <z>"},
        {"element a\nbone top 0 up 0\n", "line 2: bone takes <name> <x> <y> <z>"},
        {"element a\nbone " + std::string(128, 'b') + " 0 1 0\n", "line 2: bone names have at most 127 characters"},
        {"element a\nbone top 0 1 0\nbone top 0 2 0\n", "line 3: bone [top] twice in the element"},
        {"element a\nlod 0 limb 3 1\nbone top 0 1 0\n", "line 3: a limb's bones skin it: bone lines go on rigid elements"},
        {"element a\nbone top 0 1 0\nlod 0 limb 3 1\n", "line 3: a limb's bones skin it: bone lines go on rigid elements"},
        {"element a\nlod 0 box 1 1 1\nbone top 0 1 0\nbaked 10 25\n", "line 4: baked frames need a limb"},
        {"element a\nlod 0 figure 0\n", "line 2: figure takes <height above 0>"},
        {"element a\nlod 0 figure 1.8 at 0 1 0\n", "line 2: " + shapes},
        {"element a\nbone top 0 1 0\nlod 0 figure 1.8\n", "line 3: a figure's bones skin it: bone lines go on rigid elements"},
    };
    for (const auto& c : cases) {
        const ModelSourceResult source = parseModelSource(c.text);
        EXPECT_FALSE(source.model) << c.text;
        EXPECT_EQ(source.error, c.error) << c.text;
    }
}

} // namespace
} // namespace kv
