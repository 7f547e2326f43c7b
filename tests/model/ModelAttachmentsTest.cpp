// What a model brings into its scene: particles and lights from its data,
// the light set it is lit by, and its shadow registrations, through a fake
// scene that records what it is asked.
#include "ModelTestSupport.h"

#include "core/resource/kinds/LightSet.h"
#include "kvmodel/ModelSource.h"
#include "model/ModelSceneHost.h"
#include "model/ModelSettings.h"
#include "model/data/KvModelDefault.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kv::test {

namespace {

class AttachmentSceneFake final : public ModelSceneHost {
public:
    struct Made {
        std::string name;
        std::string effect;
        Vector3 size;
        bool paused = false;
        std::string bone;
        bool linked = false;
        // A scene light starts switched on, as the scene makes it.
        bool enabled = true;
        const LightSet* set = nullptr;
    };
    static Made made(const std::string& name, const std::string& effect, const Vector3& size = {})
    {
        Made out;
        out.name = name;
        out.effect = effect;
        out.size = size;
        return out;
    }

    GameObjectLink findParticle(const std::string& name) override
    {
        for (const auto& [link, made] : particles)
            if (made.name == name)
                return link;
        return 0;
    }
    GameObjectLink createParticle(const std::string& name, const std::string& effect, const Vector3& size,
        const PoseMatrix&) override
    {
        if (refuseParticles)
            return 0;
        const uint32_t link = nextLink++;
        particles[link] = made(name, effect, size);
        return link;
    }
    bool deleteParticle(GameObjectLink particle) override
    {
        deleted.push_back("particle " + particles[particle].name);
        return particles.erase(particle) != 0;
    }
    bool particlePaused(GameObjectLink particle) override { return particles[particle].paused; }
    void pauseParticle(GameObjectLink particle) override { particles[particle].paused = true; }
    std::string particleEffect(GameObjectLink particle) override { return particles[particle].effect; }

    GameObjectLink addLight(const std::string& name, const std::string& dataName, const ModelLight&,
        const PoseMatrix&) override
    {
        const uint32_t link = nextLink++;
        lights[link] = made(name, dataName);
        return link;
    }
    bool deleteLight(GameObjectLink light) override
    {
        deleted.push_back("light " + lights[light].name);
        return lights.erase(light) != 0;
    }
    bool setLightEnabled(GameObjectLink light, bool on) override
    {
        lights[light].enabled = on;
        return true;
    }
    bool setLightLightSet(GameObjectLink light, const LightSet* set) override
    {
        lights[light].set = set;
        return true;
    }
    bool linkChild(GameObjectLink child, const GameObject&, const PoseMatrix&, const std::string& bone) override
    {
        Made& made = particles.count(child) != 0 ? particles[child] : lights[child];
        made.linked = true;
        made.bone = bone;
        return true;
    }

    int32_t timeOfDay() const override { return time; }
    const LightSet* requestLightSet(const std::string& name) override
    {
        const auto found = library.find(name);
        return found == library.end() ? nullptr : &found->second;
    }
    const LightSet* areaLightSet(const Vector3& centre, float radius, int32_t) override
    {
        areaCentres.push_back(centre);
        areaRadius = radius;
        return area;
    }

    void addShadowCaster(GameObjectLink) override { shadowCalls.push_back("+caster"); }
    void removeShadowCaster(GameObjectLink) override { shadowCalls.push_back("-caster"); }
    void addShadowReceiver(GameObjectLink) override { shadowCalls.push_back("+receiver"); }
    void removeShadowReceiver(GameObjectLink) override { shadowCalls.push_back("-receiver"); }
    bool registerVisibility(VisibilityClient&) override { return false; }
    void updateVisibility(VisibilityClient&) override {}
    void unregisterVisibility(VisibilityClient&) override {}
    int32_t visibilityEntry(const VisibilityClient&, int32_t) const override { return -1; }

    std::map<uint32_t, Made> particles;
    std::map<uint32_t, Made> lights;
    std::vector<std::string> deleted;
    std::vector<std::string> shadowCalls;
    std::map<std::string, LightSet> library;
    std::vector<Vector3> areaCentres;
    float areaRadius = 0.0f;
    const LightSet* area = nullptr;
    int32_t time = 1;
    bool refuseParticles = false;
    uint32_t nextLink = 100;
};

// The lantern's kind of data: a light and particles on the model itself, one
// on a bone, one that runs at once.
const char* const LANTERN_SOURCE = R"(
element glass casts
lod 0 cylinder 0.1 0.3 16
lod 1 cylinder 0.1 0.3 8
lod 2 box 0.2 0.3 0.2
light lamp 0 0.15 0 4 lantern
particle smoke lighthouse_smoke lantern 0 0.32 0 0.2 0.2 0.2
particle bg_mist mist wick 0 1 0 1 2 3
)";

class ModelAttachmentsTest : public ModelObjectTest {
protected:
    void SetUp() override
    {
        ModelSourceResult source = parseModelSource(LANTERN_SOURCE);
        ASSERT_TRUE(source.model) << source.error;
        data = std::move(source.model);
    }

    std::unique_ptr<Model> createdLantern(const char* name = "lamp1")
    {
        auto model = std::make_unique<Model>(name, PoseMatrix::identity());
        model->dataName = "lantern";
        model->setSceneHost(&scene);
        PoseMatrix placement;
        for (int axis = 0; axis < 3; ++axis)
            placement.rotation.row[axis] = placement.rotation.row[axis] * 2.0f;
        (void)model->create(placement, 0, data.get());
        return model;
    }

    const AttachmentSceneFake::Made* particleNamed(const std::string& name) const
    {
        for (const auto& [link, made] : scene.particles)
            if (made.name == name)
                return &made;
        return nullptr;
    }

    AttachmentSceneFake scene;
    std::unique_ptr<KvModelDefault> data;
};

TEST_F(ModelAttachmentsTest, ParticlesAreMadeNamedScaledAndHungAsTheirRecordsSay)
{
    const auto model = createdLantern();
    ASSERT_EQ(model->particles.size(), 2u);
    struct Case {
        const char* name;
        const char* effect;
        Vector3 size;
        const char* bone;
        bool paused;
    };
    const Case cases[] = {
        // On the model itself: its bone is the data's name.
        {"lamp1.smoke", "lighthouse_smoke", {0.4f, 0.4f, 0.4f}, "", true},
        // "bg_" effects run from the start.
        {"lamp1.bg_mist", "mist", {2.0f, 4.0f, 6.0f}, "wick", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AttachmentSceneFake::Made* made = particleNamed(c.name);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->effect, c.effect);
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_FLOAT_EQ(made->size[axis], c.size[axis]);
        EXPECT_TRUE(made->linked);
        EXPECT_EQ(made->bone, c.bone);
        EXPECT_EQ(made->paused, c.paused);
    }
    EXPECT_TRUE(logged("Pause particle [lamp1.smoke] (lighthouse_smoke)"));
    EXPECT_FALSE(logged("Pause particle [lamp1.bg_mist] (mist)"));
}

TEST_F(ModelAttachmentsTest, AParticleOfTheSameNameIsReusedAndAFailedOneLeftOut)
{
    scene.particles[7] = AttachmentSceneFake::made("lamp1.smoke", "kept");
    const auto model = createdLantern();
    EXPECT_EQ(model->particles.front(), GameObjectLink(7u));
    EXPECT_FALSE(scene.particles[7].linked);

    AttachmentSceneFake refusing;
    refusing.refuseParticles = true;
    auto other = std::make_unique<Model>("lamp2", PoseMatrix::identity());
    other->setSceneHost(&refusing);
    (void)other->create(PoseMatrix::identity(), 0, data.get());
    EXPECT_TRUE(other->particles.empty());
}

TEST_F(ModelAttachmentsTest, WithoutDataNothingIsMade)
{
    auto model = std::make_unique<Model>("lamp1", PoseMatrix::identity());
    model->setSceneHost(&scene);
    EXPECT_FALSE(model->createParticles(PoseMatrix::identity()));
    EXPECT_FALSE(model->createLights(PoseMatrix::identity()));
    EXPECT_TRUE(logged("Can't create model [lamp1] particles: Allocate model data first"));
    EXPECT_TRUE(logged("Can't create model [lamp1] lights: Allocate model data first"));
    EXPECT_TRUE(scene.particles.empty());
    EXPECT_TRUE(scene.lights.empty());
}

TEST_F(ModelAttachmentsTest, LightsComeFromTheModelsLightDataAndFollowPushAndPop)
{
    const auto model = createdLantern();
    ASSERT_EQ(model->lights.size(), 1u);
    const AttachmentSceneFake::Made& light = scene.lights[model->lights[0]];
    EXPECT_EQ(light.name, "lamp1.lamp");
    EXPECT_EQ(light.effect, "lantern.lamp");
    EXPECT_TRUE(light.linked);
    EXPECT_EQ(light.bone, "");
    EXPECT_FALSE(light.enabled) << "made off until the model is pushed";
    // Without textures the elements' materials fail and the push reports it;
    // it still goes through, which is what the attachments follow.
    (void)model->push();
    ASSERT_NE(model->flags & ModelFlag::PUSHED, 0u);
    EXPECT_TRUE(scene.lights[model->lights[0]].enabled);
    ASSERT_TRUE(model->pop(false));
    EXPECT_FALSE(scene.lights[model->lights[0]].enabled);
}

TEST_F(ModelAttachmentsTest, ReleaseDeletesTheLightsThenTheParticles)
{
    const auto model = createdLantern();
    model->deleteParticle("smoke");
    EXPECT_EQ(model->particles.size(), 1u);
    ASSERT_TRUE(model->release());
    const std::vector<std::string> expected = {
        "particle lamp1.smoke", "light lamp1.lamp", "particle lamp1.bg_mist"};
    EXPECT_EQ(scene.deleted, expected);
    EXPECT_TRUE(model->lights.empty());
    EXPECT_TRUE(model->particles.empty());
}

TEST_F(ModelAttachmentsTest, RelightChoosesTheLightSetByTimeOfDayParentOrPlace)
{
    data->property.lightRules[1] = makeShortName("Lamp_Day");
    scene.library.emplace("lamp_day", LightSet("lamp_day"));
    auto model = createdLantern();
    EXPECT_EQ(model->lightSetName(), "lamp_day");
    EXPECT_EQ(scene.lights[model->lights[0]].set, &scene.library.at("lamp_day"));

    // Another time of day names nothing: the place decides.
    scene.time = 3;
    LightSet placeSet("inside");
    scene.library.emplace("inside", LightSet("inside"));
    scene.area = &placeSet;
    EXPECT_TRUE(model->relight());
    EXPECT_EQ(model->lightSetName(), "inside");
    ASSERT_FALSE(scene.areaCentres.empty());
    EXPECT_FLOAT_EQ(scene.areaRadius, modelSettings().lightAreaTestSphereRadius);

    scene.area = nullptr;
    EXPECT_FALSE(model->relight());
    EXPECT_TRUE(logged("Can't setup dynamic lightset for model [lamp1]"));
    EXPECT_EQ(model->lightSetName(), "inside");
}

TEST_F(ModelAttachmentsTest, AMissingNamedLightSetKeepsTheOldOne)
{
    data->property.lightRules[1] = makeShortName("nowhere");
    auto model = createdLantern();
    EXPECT_TRUE(logged("Cannot find lightset with name [nowhere] for object [lamp1] (model [lantern])"));
    EXPECT_FALSE(model->relight());
    EXPECT_EQ(model->flags & ModelFlag::RELIGHT_PENDING, 0u);
}

TEST_F(ModelAttachmentsTest, AnEmptyLightSetNameIsRefused)
{
    LightSet unnamed;
    scene.area = &unnamed;
    auto model = createdLantern();
    EXPECT_TRUE(logged("Try to set model [lamp1] lightset to NULL"));
}

TEST_F(ModelAttachmentsTest, ShadowRegistrationsChangeOnlyOnAChangeAndPopEndsBoth)
{
    auto model = createdLantern();
    // Without textures the elements' materials fail and the push reports it;
    // it still goes through, which is what the attachments follow.
    (void)model->push();
    ASSERT_NE(model->flags & ModelFlag::PUSHED, 0u);
    model->setShadowCaster(true);
    model->setShadowCaster(true);
    model->setShadowReceiver(true);
    EXPECT_NE(model->flags & ModelFlag::SHADOW_CASTER, 0u);
    EXPECT_NE(model->flags & ModelFlag::SHADOW_RECEIVER, 0u);
    ASSERT_TRUE(model->pop(false));
    const std::vector<std::string> expected = {"+caster", "+receiver", "-caster", "-receiver"};
    EXPECT_EQ(scene.shadowCalls, expected);
    EXPECT_EQ(model->flags & (ModelFlag::SHADOW_CASTER | ModelFlag::SHADOW_RECEIVER), 0u);
}

TEST_F(ModelAttachmentsTest, TheDebugFlagLogsRegistrations)
{
    auto model = createdLantern();
    modelSettings().engineDebug = [] { return true; };
    model->setShadowCaster(true);
    model->setShadowReceiver(true);
    model->setShadowReceiver(false);
    modelSettings().engineDebug = nullptr;
    EXPECT_TRUE(logged("Register shadows caster [lamp1] (lantern)"));
    EXPECT_TRUE(logged("Register shadows receiver [lamp1] (lantern)"));
    EXPECT_TRUE(logged("Unregister shadows receiver [lamp1] (lantern)"));
}

} // namespace

} // namespace kv::test
