// The scene's side of what models bring into it: the particles and lights
// made for a model, the light sets it is lit by, which lights cast shadows,
// and the shadow lists a model's registrations reach.
#include "core/log/Logger.h"
#include "core/resource/kinds/LightSet.h"
#include "model/Model.h"
#include "render/pass/shadow/SceneShadows.h"
#include "scene/Light.h"
#include "scene/ObjectRepository.h"
#include "scene/Particle.h"
#include "scene/Scene.h"
#include "scene/SceneModelHost.h"
#include "scene/light/KvLight.h"
#include "scene/light/SceneModelLight.h"
#include "support/SceneResources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace kv {
namespace {

// Exercises the host object through which a scene serves its models. SetUp gives the repository
// its scene data, creates the scene "harbour" from it and puts one model, "lamp1", in that scene.
// The tests then call the host as a model would, passing links instead of pointers, and check the
// result on the scene's own particles, lights and shadow lists. Other tests start from the model
// or the scene, through shadow flags, push and pop, or light set names, and look at what reaches
// the other side.
class SceneModelHostTest : public testing::Test {
protected:
    void SetUp() override
    {
        objects.setSceneData(resources.scenes(), resources.skies(), nullptr);
        scene = objects.scene(objects.createScene("harbour"));
        ASSERT_NE(scene, nullptr);
        model = scene->createModel("lantern", "lamp1", PoseMatrix::identity());
        ASSERT_NE(model, nullptr);
        // Drops the lines logged while the scene and model were made, so a test sees only what it
        // causes itself.
        log->clear();
    }
    void TearDown() override { (void)scene->release(); }
    bool logged(const std::string& text)
    {
        for (int32_t i = 0; i < log->recordCount(); ++i)
            if (log->record(i).text == text)
                return true;
        return false;
    }
    bool receives(GameObjectLink link) const
    {
        const std::vector<GameObjectLink>& receivers = scene->shadows()->receivers();
        return std::find(receivers.begin(), receivers.end(), link) != receivers.end();
    }

    // Declared first, so it is in place before the other members are built and is destroyed after
    // them.
    ScopedLogger log;
    test::SceneResources resources{{}, {}, {{"harbour", "scene harbour\n"}}};
    ObjectRepository objects;
    // Both pointers are borrowed: the scene comes from the repository and the model from the
    // scene, and the fixture deletes neither.
    Scene* scene = nullptr;
    Model* model = nullptr;
};

TEST_F(SceneModelHostTest, TheSceneGivesItsModelsItsHost)
{
    EXPECT_EQ(model->sceneHost(), &scene->modelHost());
}

TEST_F(SceneModelHostTest, AParticleIsMadeScaledPausedQuietlyHungOnTheModelAndDeleted)
{
    SceneModelHost& host = scene->modelHost();
    const GameObjectLink link = host.createParticle("lamp1.smoke", "smoke", {1.0f, 2.0f, 3.0f}, PoseMatrix::identity());
    // Zero is the link that refers to nothing; findParticle gives the same value once the particle
    // has been deleted.
    ASSERT_NE(link, 0u);
    EXPECT_EQ(host.findParticle("lamp1.smoke"), link);
    EXPECT_EQ(host.particleEffect(link), "smoke");
    EXPECT_FALSE(host.particlePaused(link));
    host.pauseParticle(link);
    EXPECT_TRUE(host.particlePaused(link));
    EXPECT_FALSE(logged("Pause particle [lamp1.smoke] (smoke)")) << "the model logs the pause";

    // The empty bone name hangs the particle on the model itself, with the translation kept as its
    // offset.
    ASSERT_TRUE(host.linkChild(link, *model, PoseMatrix::translation({0.0f, 1.0f, 0.0f}), ""));
    const Particle* particle = scene->findParticle("lamp1.smoke");
    ASSERT_NE(particle, nullptr);
    EXPECT_EQ(particle->parentLink.parent.index(), model->selfLink());
    EXPECT_TRUE(particle->parentLink.boneName.empty());
    EXPECT_FLOAT_EQ(particle->parentLink.offset.origin.y, 1.0f);

    EXPECT_TRUE(host.deleteParticle(link));
    EXPECT_EQ(host.findParticle("lamp1.smoke"), 0u);
    // The link is now stale, and a second delete has to answer false.
    EXPECT_FALSE(host.deleteParticle(link));
}

TEST_F(SceneModelHostTest, AModelsLightIsSwitchedByTheModelAndTakesItsLightSet)
{
    SceneModelHost& host = scene->modelHost();
    std::unique_ptr<KvLight> stored = KvLight::create(KvLight::KIND_POINT);
    ASSERT_NE(stored, nullptr);
    stored->id = "lamp";
    // The record takes over the stored light by move, so `stored` is empty from here on.
    const SceneModelLight record(std::move(stored));
    const GameObjectLink link = host.addLight("lamp1.lamp", "lantern.lamp", record, PoseMatrix::identity());
    ASSERT_NE(link, 0u);
    Light* light = scene->findLight("lamp1.lamp");
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->dataName, "lantern.lamp");

    ASSERT_TRUE(host.setLightEnabled(link, false));
    EXPECT_EQ(light->flags() & Light::FLAG_ENABLED, 0u);
    ASSERT_TRUE(host.setLightEnabled(link, true));
    EXPECT_NE(light->flags() & Light::FLAG_ENABLED, 0u);
    // The light ends up holding this very address, so the set has to outlive the light, which is
    // deleted before the test returns.
    const LightSet set("lamp_day");
    ASSERT_TRUE(host.setLightLightSet(link, &set));
    EXPECT_EQ(light->lightSet, &set);

    EXPECT_TRUE(host.deleteLight(link));
    EXPECT_EQ(scene->findLight("lamp1.lamp"), nullptr);
    EXPECT_FALSE(host.setLightEnabled(link, true));
}

// The first row meets all three conditions and the others each break exactly one, so a condition
// that went unchecked would make its own row fail.
TEST_F(SceneModelHostTest, AShadowLightHasItsShadowBitAndIsOnAndShown)
{
    SceneModelHost& host = scene->modelHost();
    const struct {
        const char* what;
        bool shadow;
        bool enabled;
        bool shown;
        bool answer;
    } cases[] = {
        {"a shadow light on and shown", true, true, true, true},
        {"without the shadow bit", false, true, true, false},
        {"switched off by its model", true, false, true, false},
        {"hidden", true, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row adds a light under the same name and deletes it at the end, so no state passes
        // from one row to the next.
        Light* light = scene->addLight("lantern", "lamp1.lamp");
        ASSERT_NE(light, nullptr);
        std::unique_ptr<KvLight> data = KvLight::create(KvLight::KIND_POINT);
        ASSERT_NE(data, nullptr);
        data->flags = c.shadow ? KvLight::FLAG_SHADOW : 0u;
        light->rebuild(*data);
        light->setEnabled(c.enabled);
        if (c.shown)
            light->show();
        else
            light->hide();
        // Taken while the light exists, because the link is asked about once more after the
        // deletion.
        const GameObjectLink link = GameObjectLink::fromObject(light);
        EXPECT_EQ(host.isShadowLight(link), c.answer);
        ASSERT_TRUE(scene->deleteLight(light));
        EXPECT_FALSE(host.isShadowLight(link)) << "a link that no longer resolves";
    }
}

TEST_F(SceneModelHostTest, WithoutACurrentCameraThereIsNoCameraPosition)
{
    Vector3 position {1.0f, 2.0f, 3.0f};
    // Makes sure of the starting condition: with a current camera, the answer below would mean
    // something else.
    ASSERT_EQ(scene->currentCamera(), nullptr);
    EXPECT_FALSE(scene->modelHost().cameraPosition(position));
}

TEST_F(SceneModelHostTest, HeadTrackingFindsBonesByTheirObjectsAndBonesNames)
{
    model->addBone("bip01 head", PoseMatrix::translation({0.0f, 1.5f, 0.0f}));
    ModelSceneHost& host = scene->modelHost();
    struct Case {
        const char* object;
        const char* bone;
        bool found;
    };
    // The second row changes only the bone name and the third only the object name, so each lookup
    // is seen to fail by itself.
    for (const Case c : {Case {"lamp1", "bip01 head", true}, Case {"lamp1", "bip01 neck", false},
                         Case {"lamp2", "bip01 head", false}}) {
        PoseMatrix pose;
        EXPECT_EQ(host.objectBonePose(c.object, c.bone, pose), c.found) << c.object << ":" << c.bone;
        if (c.found) {
            // The model stands at the identity pose, so the bone's own translation of 1.5 is also
            // its position in the scene.
            EXPECT_EQ(pose.origin, (Vector3 {0.0f, 1.5f, 0.0f}));
        }
    }
    // Without a dialog, a camera or a game there is nothing else to answer.
    Vector3 target;
    EXPECT_FALSE(host.dialogLookTarget(*model, target));
    PoseMatrix camera;
    EXPECT_FALSE(host.currentCameraPose(camera));
    EXPECT_EQ(host.gameCameraMode(), -1);
    EXPECT_EQ(host.nearestModel(*model), nullptr);
}

// The scene is pushed before the shadow flags are set, so the model is already pushed when it
// registers. The pop must then take it off both lists without any call to the setters.
TEST_F(SceneModelHostTest, AModelsRegistrationsReachTheSceneShadowsAndItsPopEndsThem)
{
    const GameObjectLink self = GameObjectLink::fromObject(model);
    ASSERT_TRUE(scene->push());
    ASSERT_NE(model->flags & ModelFlag::PUSHED, 0u);
    model->setShadowCaster(true);
    model->setShadowReceiver(true);
    EXPECT_NE(scene->shadows()->findCaster(self), nullptr);
    EXPECT_TRUE(receives(self));
    ASSERT_TRUE(scene->pop());
    EXPECT_EQ(scene->shadows()->findCaster(self), nullptr);
    EXPECT_FALSE(receives(self));
}

TEST_F(SceneModelHostTest, AReceiverBitWithoutAListingIsDroppedQuietlyAtPop)
{
    ASSERT_TRUE(scene->push());
    // Sets the bit alone and does not list the model as a receiver, which leaves the two in
    // disagreement when the scene is popped.
    model->setShadowFlag(Model::FLAG_SHADOW_RECEIVER, true);
    log->clear();
    ASSERT_TRUE(scene->pop());
    EXPECT_EQ(model->flags & ModelFlag::SHADOW_RECEIVER, 0u);
    // rfind with position 0 can match only at the start of the text, so this looks for lines that
    // begin with the message, whatever follows it.
    for (int32_t i = 0; i < log->recordCount(); ++i)
        EXPECT_EQ(log->record(i).text.rfind("Can't delete shadow receive", 0), std::string::npos) << log->record(i).text;
}

TEST_F(SceneModelHostTest, TheSkysTimeOfDayChoosesTheModelsLightSet)
{
    scene->setSkyLightMode(2);
    EXPECT_EQ(scene->modelHost().timeOfDay(), 2);
    // No light sets were given to this scene, so a request by name has nothing to find and yields
    // null.
    EXPECT_EQ(scene->modelHost().requestLightSet("nowhere"), nullptr);
}

// The child is never given a light set name of its own. No set called "keeper_set" exists, so
// relight fails, and its message shows the name it looked for: the one applied to the model it
// follows.
TEST_F(SceneModelHostTest, AModelFollowingAnotherTakesItsLightSetName)
{
    scene->setLightSets(resources.get());
    Model* child = scene->createModel("lantern", "child", PoseMatrix::identity());
    ASSERT_NE(child, nullptr);
    model->applyLightset(std::string("keeper_set"));
    ASSERT_TRUE(child->link_object(model, "lamp1", ""));
    // Cleared after the set-up calls, so the expected line can only come from relight.
    log->clear();
    EXPECT_FALSE(child->relight());
    EXPECT_TRUE(logged("Cannot find lightset with name [keeper_set] for object [child] (model [lantern])"));
}

} // namespace
} // namespace kv
