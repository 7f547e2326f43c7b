// The live objects of the Trigger, Model, Particle and Light poses on a real
// scene: what making, relinking and releasing them reports, where a model
// made again stands, how an effect hangs on another object, how a light of
// the scene is taken over, and what reaches a bound physics model.
#include "scene/pose/ScenePoseHost.h"

#include "core/log/Logger.h"
#include "model/anim/AnimationLibraryFake.h"
#include "model/anim/ChannelNames.h"
#include "scene/FakeSceneHost.h"
#include "scene/pose/KvPoseEffect.h"
#include "scene/pose/KvPoseModel.h"
#include "scene/pose/KvPoseTrigger.h"
#include "support/SceneResources.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace kv {
namespace {

// One pose of each kind that has a live object, released after each case.
struct LivePoses {
    KvPose_Trigger trigger;
    KvPose_Model model;
    KvPose_Particle particle;
    KvPose_Light light;

    // The names given here reappear in the expected messages: "crate" is the pose and "cube" its
    // model data, as in "Model [crate]>[cube] already exist".
    LivePoses()
    {
        trigger.setName("door");
        model.setName("crate");
        model.modelName = "cube";
        particle.setName("smoke");
        particle.particleName = "fire";
        light.setName("glow");
        light.lightDataName = "bulb";
    }
    // Also runs for poses that never made an object, so releasing has to accept an empty link.
    // Without the explicit release a live model would be reported by its pose's destructor.
    ~LivePoses()
    {
        trigger.releaseInstance();
        model.releaseInstance();
        particle.releaseInstance();
        light.releaseInstance();
    }
};

class PoseInstances : public testing::Test {
protected:
    void SetUp() override
    {
        animations.add("walk", 30, true);
        animations.add("smile", 10);
        // The animations and the light sets are in place before the scene is created and
        // initialized, so they are there for whatever it loads.
        sceneHost.animationManager = &animations.animations;
        objects.setHost(&sceneHost);
        objects.setLightSets(lights.get());
        scene = objects.scene(objects.createScene("harbour"));
        ASSERT_NE(scene, nullptr);
        ASSERT_TRUE(scene->initialize());
        host.scene = scene;
        // Drops what creating the scene logged, so each test sees only its own messages.
        log->clear();
    }
    void TearDown() override
    {
        // Puts the scene back in the host before releasing it, since a case may have cleared the
        // pointer and then failed.
        host.scene = scene;
        (void)scene->release();
    }

    // Copies the texts out in order, so one comparison checks wording, order and number of
    // messages.
    std::vector<std::string> logTexts()
    {
        std::vector<std::string> texts;
        for (int32_t i = 0; i < log->recordCount(); ++i)
            texts.push_back(log->record(i).text);
        return texts;
    }
    // Looks the object up through the link's index at each call. The cast gives null when the
    // object found is not a Model, so callers check it or rely on a creation that has just
    // succeeded.
    Model* modelOf(const KvPose_Model& pose) { return dynamic_cast<Model*>(objects.object(pose.instance.index())); }

    // Members are destroyed in reverse order, and the order matters: the installed host goes
    // first, then the host, then the repository it refers to, and the log last, so that teardown
    // can still write to it.
    ScopedLogger log;
    test::AnimationLibraryFake animations;
    test::FakeSceneHost sceneHost;
    // The light set bears the same name as the scene created in SetUp.
    test::SceneResources lights{{"harbour"}};
    ObjectRepository objects;
    Scene* scene = nullptr;
    test::ScenePoseHost host{objects};
    ScopedPoseInstanceHost installed{host};
};

TEST_F(PoseInstances, EachKindReportsWhatItCannotMakeOrRelink)
{
    // A placement with NaN in its origin, used for the light that the scene refuses to add.
    const PoseMatrix nowhere =
        PoseMatrix::translation({std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f});
    struct Case {
        const char* what;
        // May be empty, which is why the loop tests it before the call. An ASSERT that fails in a
        // setup leaves only that lambda; the case then runs on and fails by its messages or
        // result.
        std::function<void(LivePoses&)> setup;
        std::function<bool(LivePoses&)> run;
        // The expected return value is not the same as "no message". Pushing a missing trigger,
        // model or effect returns true although it logs, while pushing a missing light returns
        // false.
        bool result;
        std::vector<std::string> messages;
    };
    const std::vector<Case> cases = {
        {"a trigger pushed without its trigger", nullptr, [](LivePoses& p) { return p.trigger.push(); }, true,
         {"Can't push WP trigger [door]: Trigger NOT created. Waypoints data changed??"}},
        {"a model trigger pushed without its trigger", [](LivePoses& p) { p.model.modelName = "^"; },
         [](LivePoses& p) { return p.model.push(); }, true,
         {"Can't push WP action model trigger [crate] (trigger[^]): Model NOT created. Waypoints changes after "
          "this save???"}},
        {"a model pushed without its model", nullptr, [](LivePoses& p) { return p.model.push(); }, true,
         {"Can't push WP object [crate] (model [cube]): Model NOT created. Waypoints changes after this save???"}},
        {"a random character pushed without one", [](LivePoses& p) { p.model.modelName = "$villager"; },
         [](LivePoses& p) { return p.model.push(); }, true, {}},
        {"a model made twice", [](LivePoses& p) { ASSERT_TRUE(p.model.createInstance(0)); },
         [](LivePoses& p) { return p.model.createInstance(0); }, false, {"Model [crate]>[cube] already exist"}},
        {"a model whose name the scene holds",
         [this](LivePoses&) { ASSERT_NE(scene->createModel("lamp", "crate", PoseMatrix::identity()), nullptr); },
         [](LivePoses& p) { return p.model.createInstance(0); }, false,
         {"Object with name [crate] already exist in scene [harbour]", "Can't create model [cube] instance [crate]"}},
        {"a plain model with a trajectory", [](LivePoses& p) { p.model.trajectory.points = {{1.0f, 0.0f, 0.0f}}; },
         [](LivePoses& p) { return p.model.createInstance(0); }, false,
         {"Trajectory support only randomized NPC: fix this for [crate]"}},
        {"an effect pushed without its effect", nullptr, [](LivePoses& p) { return p.particle.push(); }, true,
         {"Can't find particle with name [smoke]", "Can't push WP particle [smoke]: Particle NOT created"}},
        {"an effect made twice", [](LivePoses& p) { ASSERT_TRUE(p.particle.createInstance(0)); },
         [](LivePoses& p) { return p.particle.createInstance(0); }, false, {"Particle [smoke]>[fire] already exist"}},
        {"a light pushed without its light", nullptr, [](LivePoses& p) { return p.light.push(); }, false,
         {"Can't find game light with name [glow]", "Can't push WP light [glow]: Light NOT created"}},
        {"a light made twice", [](LivePoses& p) { ASSERT_TRUE(p.light.createInstance(0)); },
         [](LivePoses& p) { return p.light.createInstance(0); }, false, {"Light [glow]>[bulb] already exist"}},
        {"a light the scene cannot place", [nowhere](LivePoses& p) { p.light.pose = nowhere; },
         [](LivePoses& p) { return p.light.createInstance(0); }, false,
         {"Can't add light [glow] to scene [harbour]", "Can't create light [bulb] instance [glow]"}},
        {"no scene: a trigger fails quietly", [this](LivePoses&) { host.scene = nullptr; },
         [](LivePoses& p) { return p.trigger.createInstance(0); }, false, {}},
        {"no scene: a model fails with its message", [this](LivePoses&) { host.scene = nullptr; },
         [](LivePoses& p) { return p.model.createInstance(0); }, false, {"Can't create model [cube] instance [crate]"}},
        {"no scene: an effect is simply not made", [this](LivePoses&) { host.scene = nullptr; },
         [](LivePoses& p) { return p.particle.createInstance(0); }, true, {}},
        {"no scene: a light fails with its message", [this](LivePoses&) { host.scene = nullptr; },
         [](LivePoses& p) { return p.light.createInstance(0); }, false, {"Can't create light [bulb] instance [glow]"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            // The inner block releases the four poses before the check below, so a "crate" still
            // in the scene then is one that no pose owns.
            LivePoses poses;
            if (c.setup)
                c.setup(poses);
            // Cleared after the setup, so that messages from a first creation do not mix with
            // those of the call under test.
            log->clear();
            EXPECT_EQ(c.run(poses), c.result);
            EXPECT_EQ(logTexts(), c.messages);
            // Restored before the poses go out of scope, so their release finds the scene again
            // and the next case starts with it.
            host.scene = scene;
        }
        // The case that puts its own "crate" in the scene leaves it behind. If it stayed, the next
        // case that creates a model of that name would fail on the duplicate.
        if (Model* left = scene->findModel("crate")) {
            ASSERT_TRUE(scene->deleteModel(left));
        }
    }
}

TEST_F(PoseInstances, AGroupWithoutCandidatesLeavesTheRandomPoseEmptyAndSilent)
{
    KvPose_Model villager;
    villager.setName("villager#1");
    villager.modelName = "$villager";
    // An empty draw counts as success: the pose keeps a zero link and logs nothing, unlike a plain
    // model that cannot be made.
    EXPECT_TRUE(villager.createInstance(0));
    EXPECT_EQ(villager.instance.word(), 0u);
    // The group asked for is the model name without its leading "$". Exactly one draw is expected
    // from one creation.
    EXPECT_EQ(host.drawnGroups, std::vector<std::string>{"villager"});
    // Pushing the empty pose also succeeds and leaves the link at zero, so callers can push all
    // poses without checking for this case.
    EXPECT_TRUE(villager.push());
    EXPECT_EQ(villager.instance.word(), 0u);
    EXPECT_EQ(log->recordCount(), 0) << log->lastText();
}

TEST_F(PoseInstances, ARandomCharacterTakesItsCandidateAndIsMarkedNew)
{
    // The candidate supplies the model data, the animation of channel 0, that of channel 1 and the
    // texture set. "[smile]" arrives on its channel without the brackets, and 3.9 becomes set 3,
    // so the fraction is cut off and not rounded.
    host.candidates = {{"cube", "walk", "[smile]", 3.9f}};
    KvPose_Model villager;
    villager.setName("villager#1");
    villager.modelName = "$villager";
    ASSERT_TRUE(villager.createInstance(0));
    Model* model = modelOf(villager);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->dataName, "cube");
    EXPECT_EQ(model->name(), "villager#1");
    // The mask keeps just the two random flags, so other bits of flagsEx do not matter. Both are
    // set straight after creation.
    EXPECT_EQ(model->flagsEx & (Model::FLAG2_NEW_RANDOM | Model::FLAG2_RANDOM), Model::FLAG2_NEW_RANDOM | Model::FLAG2_RANDOM);
    EXPECT_EQ(villager.textureSetValue, 3);
    EXPECT_EQ(model->textureSet(), 3);
    EXPECT_EQ(test::channelAnimations(model->animation.channels[0]), std::vector<std::string>{"walk"});
    EXPECT_EQ(test::channelAnimations(model->animation.channels[1]), std::vector<std::string>{"smile"});
    // The record is made under the pose's own name, not under the group or the model data.
    EXPECT_EQ(host.questRecords, std::vector<std::string>{"villager#1"});
    // Evaluating the view clears the "new" flag and keeps the other, so code that needs to know a
    // freshly drawn character must look before this call.
    model->evaluateView(false);
    EXPECT_EQ(model->flagsEx & (Model::FLAG2_NEW_RANDOM | Model::FLAG2_RANDOM), Model::FLAG2_RANDOM);
    villager.releaseInstance();
}

TEST_F(PoseInstances, ARefreshWithOtherModelDataMakesTheModelAgainAtThePose)
{
    KvPose_Model crate;
    crate.setName("crate");
    crate.modelName = "cube";
    crate.pose = PoseMatrix::translation({1.0f, 0.0f, 2.0f});
    ASSERT_TRUE(crate.createInstance(0));
    // Moves the live model away from its pose, so that the final position tells which of the two
    // places was used: (1, 0, 2) is the pose, (9, 0, 9) the moved model.
    modelOf(crate)->setWorldPose(PoseMatrix::translation({9.0f, 0.0f, 9.0f}));
    crate.modelName = "lamp";
    ASSERT_TRUE(crate.refresh());
    // Fetched anew, because the refresh replaced the object and a Model pointer taken before it
    // would no longer be valid.
    Model* model = modelOf(crate);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->dataName, "lamp");
    PoseMatrix at;
    ASSERT_TRUE(model->getWorldPose(at));
    EXPECT_EQ(at.origin, (Vector3{1.0f, 0.0f, 2.0f}));
    // One model left means that the "cube" was removed and not merely joined by the "lamp".
    EXPECT_EQ(scene->modelCount(), 1);
    crate.releaseInstance();
}

TEST_F(PoseInstances, AModelMadeAgainAfterItsReleaseStandsWhereTheOldOneStood)
{
    KvPose_Model crate;
    crate.setName("crate");
    crate.modelName = "cube";
    crate.pose = PoseMatrix::translation({1.0f, 0.0f, 2.0f});
    ASSERT_TRUE(crate.createInstance(0));
    // The pose itself stays at (1, 0, 2); only the live model moves.
    modelOf(crate)->setWorldPose(PoseMatrix::translation({9.0f, 0.0f, 9.0f}));
    // Release clears the link and removes the model, yet the place where it stood survives for the
    // next creation. This is the opposite of a refresh with other data, which goes back to the
    // pose.
    crate.releaseInstance();
    EXPECT_EQ(crate.instance.word(), 0u);
    EXPECT_EQ(scene->modelCount(), 0);
    ASSERT_TRUE(crate.createInstance(0));
    PoseMatrix at;
    ASSERT_TRUE(modelOf(crate)->getWorldPose(at));
    EXPECT_EQ(at.origin, (Vector3{9.0f, 0.0f, 9.0f}));
    crate.releaseInstance();
}

TEST_F(PoseInstances, AnEffectNamedAfterAnObjectHangsOnItsBone)
{
    // The lookup goes by the object's name, the second argument; the data name happens to be the
    // same here.
    Model* lamp = scene->createModel("lamp", "lamp", PoseMatrix::identity());
    ASSERT_NE(lamp, nullptr);
    struct Case {
        const char* poseName;
        const char* particleName;
        // The effect is registered under the part before "--", so it is found in the scene as
        // "fire" and not by the full pose name.
        const char* effectName;
        const char* data;
        // A leading "-" in the particle name makes the effect start hidden and is not part of the
        // data name: "-smoke" gives data "smoke", not visible.
        bool visible;
        // Null for an effect without a parent. fromObject then gives the word that the effect's
        // own unset parent link has to match.
        const Model* parent;
        const char* bone;
    };
    const Case cases[] = {
        {"fire--lamp.wick", "-smoke", "fire", "smoke", false, lamp, "wick"},
        {"fire--lamp", "smoke", "fire", "smoke", true, lamp, ""},
        {"torch", "smoke", "torch", "smoke", true, nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.poseName);
        KvPose_Particle pose;
        pose.setName(c.poseName);
        pose.particleName = c.particleName;
        pose.size = {2.0f, 2.0f, 2.0f};
        ASSERT_TRUE(pose.createInstance(0));
        auto* effect = dynamic_cast<Particle*>(objects.object(pose.instance.index()));
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->name(), c.effectName);
        EXPECT_EQ(effect->dataName(), c.data);
        EXPECT_EQ(effect->visible(), c.visible);
        EXPECT_EQ(effect->parentLink.parent.word(), GameObjectLink::fromObject(c.parent).word());
        EXPECT_EQ(effect->parentLink.boneName, c.bone);
        EXPECT_EQ(effect->scale(), pose.size);
        EXPECT_EQ(scene->findParticle(c.effectName), effect);
        pose.releaseInstance();
        // Checks that release takes the effect out of the scene, which also frees the name "fire"
        // for the next case.
        EXPECT_EQ(scene->findParticle(c.effectName), nullptr);
    }
}

TEST_F(PoseInstances, ALightPoseTakesOverTheSceneLightOfItsName)
{
    // Made from "lantern" data under the name "glow", the name the pose will use.
    Light* placed = scene->addLight("lantern", "glow", nullptr);
    ASSERT_NE(placed, nullptr);
    log->clear();
    KvPose_Light glow;
    glow.setName("glow");
    // Deliberately different from the placed light's data. The takeover replaces it with
    // "lantern", so the pose follows the light it found and not the other way round.
    glow.lightDataName = "bulb";
    glow.size = {3.0f, 3.0f, 3.0f};
    glow.pose = PoseMatrix::translation({0.0f, 4.0f, 0.0f});
    ASSERT_TRUE(glow.createInstance(0));
    ASSERT_EQ(log->recordCount(), 1);
    EXPECT_EQ(log->record(0).text, "Import scene light [glow] to waypoint light");
    // The same link and a count of one show that the existing light was adopted and no second one
    // was made.
    EXPECT_EQ(glow.instance.word(), GameObjectLink::fromObject(placed).word());
    EXPECT_EQ(glow.lightDataName, "lantern");
    EXPECT_EQ(scene->lightCount(), 1);
    // Size and placement go the other way: the pose's values overwrite those of the light, which
    // is marked dirty by the change.
    EXPECT_EQ(placed->scale, glow.size);
    EXPECT_TRUE(placed->dirty());
    PoseMatrix at;
    placed->lightWorldPose(at);
    EXPECT_EQ(at.origin, glow.pose.origin);
    // After a takeover the pose owns the light: releasing the pose removes it, though the scene
    // had it first.
    glow.releaseInstance();
    EXPECT_EQ(scene->lightCount(), 0);
}

TEST_F(PoseInstances, ThePoseSizeReachesABoundPhysicsModelAsItsScale)
{
    KvPose_Model crate;
    crate.setName("crate");
    crate.modelName = "cube";
    crate.size = {2.0f, 3.0f, 4.0f};
    ASSERT_TRUE(crate.createInstance(0));
    Model* model = modelOf(crate);
    ASSERT_NE(model, nullptr);
    PhysicsModel body("crate", nullptr);
    // Bound by plain pointer to a body on the test's stack, after creation, so the scale checked
    // below can only have come from applyToInstance.
    model->physicsModel = &body;
    crate.applyToInstance(false);
    EXPECT_EQ(body.scale(), crate.size);
    // The new placement has to reach the body as a teleport; the scale alone is not enough.
    EXPECT_NE(body.flags() & PhysicsModel::FLAG_TELEPORTED, 0u);
    EXPECT_EQ(model->scale(), crate.size);
    // Unbound before the release, so that releasing the model cannot reach the local body.
    model->physicsModel = nullptr;
    crate.releaseInstance();
}

TEST_F(PoseInstances, APoseDeletedWithItsModelLiveReleasesIt)
{
    {
        // Declared in an inner block so that its destructor runs before the checks, with the model
        // still live and no release call made.
        KvPose_Model crate;
        crate.setName("crate");
        crate.modelName = "cube";
        ASSERT_TRUE(crate.createInstance(0));
        ASSERT_EQ(scene->modelCount(), 1);
        log->clear();
    }
    // The destructor reports the forgotten release and then does it itself, so the message is the
    // only trace and the scene keeps no orphan.
    EXPECT_EQ(logTexts(), std::vector<std::string>{"Expected waypoint [crate] model [cube] release call before delete"});
    EXPECT_EQ(scene->modelCount(), 0);
}

} // namespace
} // namespace kv
