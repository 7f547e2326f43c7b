// The sample's models as the game gets them: kvmodel writes each description
// of samples/demo/models, the package builder packs the files by the
// sample's own rules, and the engine's readers take them out of the package
// (header, then data). The shapes checked are what the sample shows with
// them: a skinned keeper of two elements, crates that can be instanced, the
// water of the sea, a lantern with its light and its smoke, the tower's door,
// the unlit lamp on its stairs and the turning cube with the place the lamp
// hangs from.
#include "core/stream/MemoryStream.h"
#include "model/data/KvModelDefault.h"
#include "platform/process/Process.h"
#include "scene/light/SceneModelLight.h"
#include "support/PackageGame.h"
#include "support/SampleData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace kv {
namespace {

constexpr int32_t LIT_MATERIAL_KIND = 6;
constexpr int32_t UNLIT_MATERIAL_KIND = 3;
constexpr int32_t WATER_MATERIAL_KIND = 27;

std::string kvmodelPath() { return std::string(KV_TOOLS_DIR) + "/kvmodel/kvmodel"; }

std::string particleText(const KvModelParticle::Name& name)
{
    return std::string(name.data(), ::strnlen(name.data(), name.size()));
}

// The sample's models packed as the sample build packs them.
class SampleModels : public ::testing::Test {
protected:
    static constexpr const char* NAMES[] = {"keeper", "crate", "sea", "lantern", "quay", "door", "stair_lamp", "cube"};

    void SetUp() override
    {
        KvModel::setKinds(&sceneModelKinds());
        for (const char* name : NAMES) {
            const std::string base = std::string(name);
            game_.loose("models/" + base + ".model", test::sampleText("models/" + base + ".model"));
            const int status = platform::runProgram(
                kvmodelPath(), {game_.dir.file("src/models/" + base + ".model"), game_.dir.file("src/models/" + base + ".mh4")},
                game_.dir.file("kvmodel-" + base + ".txt"));
            ASSERT_EQ(status, 0) << game_.dir.read("kvmodel-" + base + ".txt");
        }
        ASSERT_TRUE(game_.build());
        ASSERT_TRUE(game_.open());
    }
    void TearDown() override { KvModel::setKinds(nullptr); }

    // The packaged model, header and data read; null (with a failure) when
    // either is missing or refused.
    std::unique_ptr<KvModelDefault> packaged(const std::string& name)
    {
        MemoryStream header;
        MemoryStream data;
        EXPECT_TRUE(game_.db->loadByMask(name, ".mh4", "", header)) << name;
        EXPECT_TRUE(game_.db->loadByMask(name, ".mx4", "", data)) << name;
        (void)header.setPosition(0);
        (void)data.setPosition(0);
        std::unique_ptr<KvModel> model;
        EXPECT_GT(KvModel::readHeader(header, model, name.c_str()), 0) << name;
        if (!model || model->type() != KvModel::TYPE_DEFAULT)
            return nullptr;
        EXPECT_GT(model->read(data, false, name.c_str()), 0) << name;
        return std::unique_ptr<KvModelDefault>(static_cast<KvModelDefault*>(model.release()));
    }

    test::PackageGame game_ {test::sampleText("data.txt")};
};

TEST_F(SampleModels, TheCubeIsARigidCasterWithItsTopHalfAUnitUp)
{
    std::unique_ptr<KvModelDefault> cube = packaged("cube");
    ASSERT_TRUE(cube);
    ASSERT_EQ(cube->elements.size(), 1u);
    const KvModelElement& body = *cube->elements[0];
    EXPECT_NE(body.flags & KvModelElement::FLAG_CASTS_SHADOWS, 0u);
    for (const KvMesh& level : body.lods) {
        ASSERT_FALSE(level.parts.empty());
        ASSERT_EQ(level.bones.size(), 1u);
        EXPECT_EQ(level.bones[0].name, "top");
        EXPECT_FLOAT_EQ(level.bones[0].placement.origin.y, 0.5f);
        EXPECT_FALSE(level.skinsVertices());
        EXPECT_NE(level.parts[0]->material.block.opacity, 0.0f) << "a weighted, rigid part";
        EXPECT_EQ(level.parts[0]->material.sources[MATERIAL_SOURCE_DIFFUSE].name(), "cube_strip#h4x2");
    }
}

TEST_F(SampleModels, TheKeeperIsSkinnedWithTwoElementsOfThreeLevels)
{
    std::unique_ptr<KvModelDefault> keeper = packaged("keeper");
    ASSERT_TRUE(keeper);
    ASSERT_EQ(keeper->elements.size(), 2u);
    size_t skinnedLevels = 0;
    for (const std::unique_ptr<KvModelElement>& element : keeper->elements) {
        SCOPED_TRACE(element->name);
        for (const KvMesh& level : element->lods) {
            EXPECT_FALSE(level.empty());
            EXPECT_TRUE(level.dataLoaded());
            ASSERT_FALSE(level.parts.empty());
            EXPECT_NE(level.parts[0]->material.block.opacity, 0.0f);
            EXPECT_TRUE(level.parts[0]->material.sources[MATERIAL_SOURCE_DIFFUSE].present());
            if (!level.bones.empty()) {
                ++skinnedLevels;
                EXPECT_GE(level.bones.size(), 18u);
                EXPECT_LE(level.bones.size(), 24u);
                EXPECT_EQ(level.bones[0].name, "bip01");
                // The part declares the bones that skin it.
                EXPECT_EQ(level.parts[0]->material.block.modelMaximum, static_cast<int32_t>(level.bones.size()));
            }
        }
    }
    EXPECT_EQ(skinnedLevels, 3u);
    EXPECT_FALSE(keeper->property.rules.empty());
    EXPECT_FALSE(keeper->zones.empty());
}

TEST_F(SampleModels, EachModelHasItsLook)
{
    struct Case {
        const char* name;
        int32_t kind;
        bool weighted;
        bool rigid;
    };
    const Case cases[] = {
        // Crates join instancing groups: rigid parts with a weight value;
        // the scene's lamps light them, the lantern, the quay and the door
        // (whose bone "hinge", which its animation swings, skins nothing).
        {"crate", LIT_MATERIAL_KIND, true, true},
        {"sea", WATER_MATERIAL_KIND, true, true},
        {"lantern", LIT_MATERIAL_KIND, true, true},
        {"quay", LIT_MATERIAL_KIND, true, true},
        {"door", LIT_MATERIAL_KIND, true, true},
        // No lamp of the scene changes the stairs' lamp's colours.
        {"stair_lamp", UNLIT_MATERIAL_KIND, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<KvModelDefault> model = packaged(c.name);
        ASSERT_TRUE(model);
        ASSERT_FALSE(model->elements.empty());
        for (const std::unique_ptr<KvModelElement>& element : model->elements) {
            for (const KvMesh& level : element->lods) {
                ASSERT_FALSE(level.parts.empty());
                EXPECT_EQ(!level.skinsVertices(), c.rigid);
                for (const std::unique_ptr<KvMeshPart>& part : level.parts) {
                    EXPECT_EQ(part->material.block.type, c.kind);
                    EXPECT_EQ(part->material.block.opacity != 0.0f, c.weighted);
                    // Vertex colours are not drawn: every look is a texture.
                    EXPECT_TRUE(part->material.sources[MATERIAL_SOURCE_DIFFUSE].present());
                }
            }
        }
    }
    // A crate that casts would be drawn on its own, never instanced.
    std::unique_ptr<KvModelDefault> crate = packaged("crate");
    ASSERT_TRUE(crate);
    for (const std::unique_ptr<KvModelElement>& element : crate->elements)
        EXPECT_EQ(element->flags & KvModelElement::FLAG_CASTS_SHADOWS, 0u);
}

TEST_F(SampleModels, TheLanternCarriesOneLightAndOneParticle)
{
    std::unique_ptr<KvModelDefault> lantern = packaged("lantern");
    ASSERT_TRUE(lantern);
    ASSERT_EQ(lantern->lights.size(), 1u);
    ASSERT_EQ(lantern->particles.size(), 1u);
    const auto* light = dynamic_cast<const SceneModelLight*>(lantern->lights[0].get());
    ASSERT_NE(light, nullptr);
    // Both hang on the model itself: the bone named after the model.
    EXPECT_EQ(light->light().bone, "lantern");
    EXPECT_EQ(particleText(lantern->particles[0].bone), "lantern");
    // An effect the sample ships (particles/lighthouse_smoke.txt).
    EXPECT_EQ(particleText(lantern->particles[0].effect), "lighthouse_smoke");
    EXPECT_NE(test::sampleText("particles/lighthouse_smoke.txt").find("effect lighthouse_smoke"), std::string::npos);
}

TEST_F(SampleModels, DumpPrintsTheKeepersExport)
{
    const int status = platform::runProgram(kvmodelPath(), {"dump", game_.dir.file("src/models/keeper.mh4")},
                                            game_.dir.file("dump.txt"));
    const std::string dump = game_.dir.read("dump.txt");
    ASSERT_EQ(status, 0) << dump;
    for (const char* landmark : {"<model type='default'>", "<BBOXsize", "<source-position", "<action_zone",
                                 "<property", "<light-rules", "lighthouse_default", "<animation-rules", "<elements"}) {
        EXPECT_NE(dump.find(landmark), std::string::npos) << landmark << "\n" << dump;
    }
}

} // namespace
} // namespace kv
