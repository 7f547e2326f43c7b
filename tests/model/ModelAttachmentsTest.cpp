// What a model brings into its scene: particles and lights from its data,
// the light set it is lit by, the scene's lights that reach its elements
// and those of them that cast shadows, and its shadow registrations,
// through a fake scene that records what it is asked.
#include "ModelSceneFake.h"
#include "ModelTestSupport.h"

#include "core/resource/kinds/LightSet.h"
#include "core/time/CurrentTime.h"
#include "kvmodel/ModelSource.h"
#include "model/ModelSettings.h"
#include "model/data/KvModelDefault.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kv::test {

namespace {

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

// Fixture for the attachment tests. Models get plain pointers to the scene and the parsed data,
// both owned here. A model local to a test body is destroyed before these members, so the pointers
// hold for its whole life.
class ModelAttachmentsTest : public ModelObjectTest {
protected:
    void SetUp() override
    {
        ModelSourceResult source = parseModelSource(LANTERN_SOURCE);
        // A fatal failure in SetUp keeps the test body from running, so tests may use data without
        // checking it.
        ASSERT_TRUE(source.model) << source.error;
        data = std::move(source.model);
    }

    // Creates the model the way most tests need it: named, hosted by the fake scene and scaled by
    // two. The data name is set by hand before create, because create already makes the
    // attachments and relights, and both use that name.
    std::unique_ptr<Model> createdLantern(const char* name = "lamp1")
    {
        auto model = std::make_unique<Model>(name, PoseMatrix::identity());
        model->dataName = "lantern";
        model->setSceneHost(&scene);
        PoseMatrix placement;
        // Doubling each rotation row makes the placement a scale of two, so a record's size of 0.2
        // becomes 0.4 in the scene.
        for (int axis = 0; axis < 3; ++axis)
            placement.rotation.row[axis] = placement.rotation.row[axis] * 2.0f;
        (void)model->create(placement, 0, data.get());
        return model;
    }

    // Searches by full name, model prefix included, since the map is keyed by link. Gives null
    // when nothing matches, so assert on the result before reading it.
    const ModelSceneFake::Made* particleNamed(const std::string& name) const
    {
        for (const auto& [link, made] : scene.particles)
            if (made.name == name)
                return &made;
        return nullptr;
    }

    ModelSceneFake scene;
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
    // Sizes are the record's last three numbers times the placement's scale: smoke 0.2 gives 0.4
    // on each axis, bg_mist 1 2 3 gives 2 4 6. The bone "lantern" comes out empty, while "wick" is
    // kept.
    const Case cases[] = {
        // On the model itself: its bone is the data's name.
        {"lamp1.smoke", "lighthouse_smoke", {0.4f, 0.4f, 0.4f}, "", true},
        // "bg_" effects run from the start.
        {"lamp1.bg_mist", "mist", {2.0f, 4.0f, 6.0f}, "wick", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ModelSceneFake::Made* made = particleNamed(c.name);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->effect, c.effect);
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_FLOAT_EQ(made->size[axis], c.size[axis]);
        EXPECT_TRUE(made->linked);
        EXPECT_EQ(made->bone, c.bone);
        EXPECT_EQ(made->paused, c.paused);
    }
    // The pause is logged with full name and effect, and just for the particle that was really
    // paused.
    EXPECT_TRUE(logged("Pause particle [lamp1.smoke] (lighthouse_smoke)"));
    EXPECT_FALSE(logged("Pause particle [lamp1.bg_mist] (mist)"));
}

TEST_F(ModelAttachmentsTest, AParticleOfTheSameNameIsReusedAndAFailedOneLeftOut)
{
    // Planted before the model exists, so creation meets a particle that already has the name it
    // is about to use.
    scene.particles[7] = ModelSceneFake::made("lamp1.smoke", "kept");
    const auto model = createdLantern();
    // Records are handled in order, so smoke, the first one, is at the front and carries the
    // planted link 7 instead of a new one.
    EXPECT_EQ(model->particles.front(), GameObjectLink(7u));
    // A reused particle is taken as it is: the model does not hang it on itself again.
    EXPECT_FALSE(scene.particles[7].linked);

    // Declared before the second model so that it outlives it; the model keeps a pointer to its
    // host.
    ModelSceneFake refusing;
    refusing.refuseParticles = true;
    auto other = std::make_unique<Model>("lamp2", PoseMatrix::identity());
    other->setSceneHost(&refusing);
    (void)other->create(PoseMatrix::identity(), 0, data.get());
    // A refused particle leaves no empty entry behind, so the list holds links of real particles.
    EXPECT_TRUE(other->particles.empty());
}

TEST_F(ModelAttachmentsTest, WithoutDataNothingIsMade)
{
    auto model = std::make_unique<Model>("lamp1", PoseMatrix::identity());
    model->setSceneHost(&scene);
    // The two makers are called directly because create, which normally runs them, is given data
    // elsewhere. Each must fail by itself, log its own message and leave the scene untouched.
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
    const ModelSceneFake::Made& light = scene.lights[model->lights[0]];
    // The scene name joins model and record, "lamp1" and "lamp", while the effect joins data name
    // and record, "lantern" and "lamp".
    EXPECT_EQ(light.name, "lamp1.lamp");
    EXPECT_EQ(light.effect, "lantern.lamp");
    EXPECT_TRUE(light.linked);
    EXPECT_EQ(light.bone, "");
    EXPECT_FALSE(light.enabled) << "made off until the model is pushed";
    // Without textures the elements' materials fail and the push reports it;
    // it still goes through, which is what the attachments follow.
    (void)model->push();
    // The flag is checked in place of push's result, which reports the material failure even
    // though the model did go in.
    ASSERT_NE(model->flags & ModelFlag::PUSHED, 0u);
    EXPECT_TRUE(scene.lights[model->lights[0]].enabled);
    ASSERT_TRUE(model->pop(false));
    // Pop only switches the light off; it stays in the scene and in the model's list, ready for
    // another push.
    EXPECT_FALSE(scene.lights[model->lights[0]].enabled);
}

TEST_F(ModelAttachmentsTest, ReleaseDeletesTheLightsThenTheParticles)
{
    const auto model = createdLantern();
    // Takes the record's short name; the model adds its own prefix to reach "lamp1.smoke".
    model->deleteParticle("smoke");
    EXPECT_EQ(model->particles.size(), 1u);
    ASSERT_TRUE(model->release());
    // The first entry comes from deleteParticle, the other two from release. Smoke appears once,
    // so release must not delete again what the model has already given up.
    const std::vector<std::string> expected = {
        "particle lamp1.smoke", "light lamp1.lamp", "particle lamp1.bg_mist"};
    EXPECT_EQ(scene.deleted, expected);
    EXPECT_TRUE(model->lights.empty());
    EXPECT_TRUE(model->particles.empty());
}

TEST_F(ModelAttachmentsTest, RelightChoosesTheLightSetByTimeOfDayParentOrPlace)
{
    // Set before creation, because create relights at once and entry 1 is the one that applies at
    // the scene's starting time. The rule is in mixed case and the library key in lower case, so
    // the match depends on case being folded on the way.
    data->property.lightRules[1] = makeShortName("Lamp_Day");
    scene.library.emplace("lamp_day", LightSet("lamp_day"));
    auto model = createdLantern();
    EXPECT_EQ(model->lightSetName(), "lamp_day");
    // Compares addresses: the light must be given the library's own set, not a copy.
    EXPECT_EQ(scene.lights[model->lights[0]].set, &scene.library.at("lamp_day"));

    // Another time of day names nothing: the place decides.
    scene.time = 3;
    LightSet placeSet("inside");
    scene.library.emplace("inside", LightSet("inside"));
    scene.area = &placeSet;
    EXPECT_TRUE(model->relight());
    EXPECT_EQ(model->lightSetName(), "inside");
    // A recorded centre proves that the place was really asked, and the radius of that question
    // must come from the settings.
    ASSERT_FALSE(scene.areaCentres.empty());
    EXPECT_FLOAT_EQ(scene.areaRadius, modelSettings().lightAreaTestSphereRadius);

    scene.area = nullptr;
    // With neither a rule nor a place to name a set, relight fails but leaves the last good set,
    // "inside", in use.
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
    // A failed relight still counts as answered: no request stays pending.
    EXPECT_EQ(model->flags & ModelFlag::RELIGHT_PENDING, 0u);
}

TEST_F(ModelAttachmentsTest, AnEmptyLightSetNameIsRefused)
{
    // A set found by place but without a name. The pointer itself is valid; it is the empty name
    // that gets it refused.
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
    // Repeats the current state, so it must not reach the scene; the expected calls below hold a
    // single "+caster".
    model->setShadowCaster(true);
    model->setShadowReceiver(true);
    EXPECT_NE(model->flags & ModelFlag::SHADOW_CASTER, 0u);
    EXPECT_NE(model->flags & ModelFlag::SHADOW_RECEIVER, 0u);
    ASSERT_TRUE(model->pop(false));
    // Pop ends the caster registration before the receiver one, and clears both flags along with
    // them.
    const std::vector<std::string> expected = {"+caster", "+receiver", "-caster", "-receiver"};
    EXPECT_EQ(scene.shadowCalls, expected);
    EXPECT_EQ(model->flags & (ModelFlag::SHADOW_CASTER | ModelFlag::SHADOW_RECEIVER), 0u);
}

TEST_F(ModelAttachmentsTest, TheDebugFlagLogsRegistrations)
{
    auto model = createdLantern();
    // The settings are shared by the whole process, so the hook is removed below before the
    // checks; left in place, it would change the log of later tests. The model is never pushed
    // here: registering does not need it.
    modelSettings().engineDebug = [] { return true; };
    model->setShadowCaster(true);
    model->setShadowReceiver(true);
    model->setShadowReceiver(false);
    modelSettings().engineDebug = nullptr;
    EXPECT_TRUE(logged("Register shadows caster [lamp1] (lantern)"));
    EXPECT_TRUE(logged("Register shadows receiver [lamp1] (lantern)"));
    EXPECT_TRUE(logged("Unregister shadows receiver [lamp1] (lantern)"));
}

TEST_F(ModelAttachmentsTest, TheRenderUpdateCollectsTheLightsOfLitElementsWhenAsked)
{
    auto model = createdLantern();
    // Without textures the materials fail: the test lights the element.
    (void)model->push();
    ModelElement& glass = model->element(0);
    const LightSet set("lamp_set");
    glass.lightSet = &set;
    // What the fake scene answers to a collection, so an element that was asked for must end up
    // with exactly these two links.
    scene.reaching = {GameObjectLink(5u), GameObjectLink(6u)};
    const struct {
        const char* what;
        bool lit;
        uint32_t modelFlags;
        bool collected;
    } cases[] = {
        {"lit, potentially visible, asked", true, ModelFlag::POTENTIALLY_VISIBLE | ModelFlag::LIGHTS_PENDING, true},
        {"not lit", false, ModelFlag::POTENTIALLY_VISIBLE | ModelFlag::LIGHTS_PENDING, false},
        {"not potentially visible", true, ModelFlag::LIGHTS_PENDING, false},
        {"not asked", true, ModelFlag::POTENTIALLY_VISIBLE, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        glass.flags = c.lit ? glass.flags | ModelElement::FLAG_LIT : glass.flags & ~ModelElement::FLAG_LIT;
        // Cleared for each case, or links left by the first one would hide a collection that did
        // not happen.
        glass.lights.clear();
        scene.collected.clear();
        // Only the two flags under test are reset; the others, such as PUSHED, keep their state
        // from the push above.
        model->flags &= ~(ModelFlag::POTENTIALLY_VISIBLE | ModelFlag::LIGHTS_PENDING);
        model->flags |= c.modelFlags;
        EXPECT_TRUE(model->renderUpdate(CurrentTime {}, 0));
        ASSERT_EQ(scene.collected.size(), c.collected ? 1u : 0u);
        EXPECT_EQ(glass.lights, c.collected ? scene.reaching : std::vector<GameObjectLink> {});
        // Without a collection there is no entry 0 to look at.
        if (!c.collected)
            continue;
        EXPECT_EQ(scene.collected[0].set, &set) << "the element's own light set";
        EXPECT_EQ(model->flags & ModelFlag::LIGHTS_PENDING, 0u) << "answered";
    }

    // The box is the current level's, where the model now stands.
    glass.flags |= ModelElement::FLAG_LIT;
    // Level 2 is chosen so that a centre taken from level 0 regardless of the current level could
    // be told apart by its box.
    glass.setCurrentLod(2);
    PoseMatrix moved = model->ownPose();
    moved.origin = {3.0f, 0.0f, 0.0f};
    ASSERT_TRUE(model->setPose(moved));
    scene.collected.clear();
    EXPECT_TRUE(model->collectLights());
    ASSERT_EQ(scene.collected.size(), 1u);
    // The box must already have followed setPose: its origin lies at x = 3, where the model was
    // moved, not where it was created.
    EXPECT_EQ(scene.collected[0].centre, glass.lods[2].box.box.pose.origin);
    EXPECT_FLOAT_EQ(scene.collected[0].centre.x, 3.0f);
    ASSERT_TRUE(model->pop(false));
}

TEST_F(ModelAttachmentsTest, ShadowLinksAreTheShadowLightsOfShownElementsOnce)
{
    auto model = createdLantern();
    (void)model->push();
    ModelElement& glass = model->element(0);
    const GameObjectLink lamp(5u);
    const GameObjectLink candle(6u);
    const GameObjectLink torch(7u);
    // Lamp (5) and torch (7) cast shadows; candle (6) does not and must be left out.
    scene.shadowLights = {5u, 7u};
    const struct {
        const char* what;
        bool potentiallyVisible;
        bool visible;
        bool shown;
        std::vector<GameObjectLink> out;
    } cases[] = {
        // The torch was in out already; the lamp is linked twice.
        {"potentially visible, active, shown", true, true, true, {torch, lamp}},
        {"not potentially visible", false, true, true, {torch}},
        {"hidden", true, false, true, {torch}},
        {"its element hidden", true, true, false, {torch}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        model->flags = c.potentiallyVisible ? model->flags | ModelFlag::POTENTIALLY_VISIBLE
                                            : model->flags & ~ModelFlag::POTENTIALLY_VISIBLE;
        model->flags = c.visible ? model->flags | ModelFlag::VISIBLE : model->flags & ~ModelFlag::VISIBLE;
        glass.flags = c.shown ? glass.flags | ModelElement::FLAG_SHOWN : glass.flags & ~ModelElement::FLAG_SHOWN;
        // Traced for the first case: out starts with torch, lamp is added, candle casts no shadow,
        // torch is there already and the second lamp is a duplicate, which leaves torch, lamp.
        glass.lights = {lamp, candle, torch, lamp};
        // Starts filled to show that links are appended to what the caller has; in the three
        // hidden cases it comes back unchanged.
        std::vector<GameObjectLink> out {torch};
        model->collectElementLinks(out);
        EXPECT_EQ(out, c.out);
    }
    // The last case left the element hidden, so it is shown again before the model is popped.
    glass.flags |= ModelElement::FLAG_SHOWN;
    model->flags |= ModelFlag::VISIBLE;
    glass.lights.clear();
    ASSERT_TRUE(model->pop(false));
}

} // namespace

} // namespace kv::test
