// Scenes built on their scene data: a scene whose data the writer made has
// the data's models and sprites in its lists at their placements; one
// without data is the debug scene, with its message; one whose data has no
// sky is not made; pushed scenes register with their data entry, share its
// render context, and the first one's sky is queued.
#include "core/log/Logger.h"
#include "scene/kinds/SceneDataManager.h"
#include "core/resource/kinds/SkyDataManager.h"
#include "kvscene/SceneFileWriter.h"
#include "model/Model.h"
#include "model/anim/AnimationLibraryFake.h"
#include "scene/FakeSceneHost.h"
#include "scene/SceneDeviceFixture.h"
#include "render/pass/FrameView.h"
#include "render/pass/queue/RenderQueue.h"
#include "scene/Light.h"
#include "scene/ObjectRepository.h"
#include "scene/Scene.h"
#include "scene/SceneDataRegistry.h"
#include "scene/Sprite.h"
#include "scene/CameraCore.h"
#include "core/time/CurrentTime.h"
#include "support/SceneResources.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv {
namespace {

// Compiles small text sources to scene data in memory, makes scenes by the same names over the
// null device, and checks their lists, log messages, visibility and registration. Data and scene
// meet only by name, so a test writes the data entry before it makes the scene. Setting up fills
// the scene's lists; pushing registers it with its data entry and starts its models' animations.
// Scenes made through the fixture's helper are remembered by link and released after the test,
// while the registry, host and lights they were given still exist.
const char* const HARBOUR_SOURCE = "scene harbour\n"
                                   "model boat rowboat 1.5 0 -2.25\n"
                                   "model sea sea 0 -1 0\n"
                                   "sprite screen screen 0 2 -3\n";

// The base fixture is built before these members, so the render core and log exist when the
// registry takes the render queue. It also provides the sprite "screen" that the harbour source
// places.
class SceneDataTest : public testing::Test, protected test::SceneDeviceFixture {
protected:
    void SetUp() override
    {
        // The null is the place of the sky manager. Without one, harbour is made although nothing
        // provides a sky for it; the sky test calls this again with a real manager.
        objects.setSceneData(&render.scenes(), nullptr, &registry);
        objects.setLightSets(lights.get());
    }
    void TearDown() override
    {
        // The links are looked up again instead of keeping pointers, so a scene that is already
        // gone is passed over.
        for (const int32_t link : links)
            if (Scene* scene = objects.scene(link))
                (void)scene->release();
    }

    // The scene data entry `name` holding what the writer made of `source`.
    ResourceEntry& writeSceneData(const std::string& name, const char* source)
    {
        // The source goes through the real writer, so these tests cover the written format and its
        // reader together.
        SceneSourceResult compiled = compileSceneSource(source);
        EXPECT_TRUE(compiled.written);
        ResourceEntry* entry = render.scenes().findOrCreate(name, false);
        EXPECT_NE(entry, nullptr);
        // There is no package file: the bytes stand for it.
        entry->slot().clearFlags(SLOT_UNAVAILABLE);
        // The header has to be read from the first byte, wherever the writer left the stream's
        // position.
        compiled.bytes.setPosition(0);
        EXPECT_TRUE(entry->slot().loadHeader(&compiled.bytes));
        return *entry;
    }
    // Makes a scene and notes its link for the release in TearDown. Gives null when the repository
    // refuses, and then notes nothing, so the list holds no zero link.
    Scene* makeScene(const std::string& name)
    {
        const int32_t link = objects.createScene(name);
        if (link == 0)
            return nullptr;
        links.push_back(link);
        return objects.scene(link);
    }
    // Compares whole records, not parts of them: spaces and spelling count. It searches everything
    // since the last clear, so a test that wants the messages of one step clears the log just
    // before that step.
    bool logged(const std::string& text)
    {
        for (int32_t i = 0; i < log->recordCount(); ++i)
            if (log->record(i).text == text)
                return true;
        return false;
    }
    // The number of sky items in the render queue's sky list. A missing draw entry counts as 0,
    // the same as an entry without items.
    size_t skyItems()
    {
        const DrawListEntry* sky =
            render.queue().list(SceneContext::SKY_DRAW_LIST).find(SceneContext::SKY_DRAW_KEY);
        return sky ? sky->items.size() : 0;
    }

    // Declared before the repository, which keeps a pointer to it: members go in reverse order, so
    // the registry outlives the repository.
    SceneDataRegistry registry {render.queue()};
    // What a test's models play; they outlive the scenes' release.
    test::AnimationLibraryFake animations;
    // Not set by SetUp. Only the tests that play animations hand it to the repository, together
    // with the fake animation library.
    test::FakeSceneHost sceneHost;
    // One name for each scene the tests make: harbour, nowhere and wreck.
    test::SceneResources lights{{"harbour", "nowhere", "wreck"}};
    ObjectRepository objects;
    std::vector<int32_t> links;
};

// Follows the records of the harbour source into the scene's lists: two models and one sprite,
// each under its own name.
TEST_F(SceneDataTest, TheDataPlacesItsModelsAndSpritesAtTheirPoses)
{
    writeSceneData("harbour", HARBOUR_SOURCE);
    Scene* scene = makeScene("harbour");
    ASSERT_NE(scene, nullptr);
    EXPECT_FALSE(scene->isDebugScene());
    // Drops what making the scene logged, so the three "created" messages below must come from the
    // set-up.
    log->clear();
    ASSERT_TRUE(scene->initialize());

    // In the order of the source's records, because modelAt(i) is compared with entry i. The first
    // record's "1.5 0 -2.25" must come back as the boat's translation. These coordinates are exact
    // in binary, so the poses can be compared without a tolerance.
    const struct {
        const char* name;
        const char* data;
        Vector3 at;
    } models[] = {{"boat", "rowboat", {1.5f, 0.0f, -2.25f}}, {"sea", "sea", {0.0f, -1.0f, 0.0f}}};
    ASSERT_EQ(scene->modelCount(), 2);
    for (int32_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(models[i].name);
        const Model* model = scene->modelAt(i);
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->name(), models[i].name);
        // The boat tells the two names apart: the instance is "boat", its data "rowboat". A mix-up
        // would not show on the sea, where both are the same.
        EXPECT_EQ(model->dataName, models[i].data);
        PoseMatrix pose;
        ASSERT_TRUE(model->getWorldPose(pose));
        EXPECT_EQ(pose, PoseMatrix::translation(models[i].at));
    }
    ASSERT_EQ(scene->spriteCount(), 1);
    EXPECT_NE(scene->findSprite("screen"), nullptr);
    // None of the debug scene's own objects.
    EXPECT_EQ(scene->findModel("cube"), nullptr);
    EXPECT_EQ(scene->findModel("lamp"), nullptr);
    for (const char* line : {"Scene lights created", "Scene objects created", "Scene sprites created"})
        EXPECT_TRUE(logged(line)) << line;
    // The source names no camera; the set-up makes one by itself.
    EXPECT_EQ(scene->cameraCount(), 1);
}

// One record that fails makes the whole set-up report failure, but does not stop it: later records
// and the sprites are still handled.
TEST_F(SceneDataTest, AModelThatCannotBeMadeFailsTheSetUp)
{
    writeSceneData("harbour", HARBOUR_SOURCE);
    Scene* scene = makeScene("harbour");
    ASSERT_NE(scene, nullptr);
    // The name the data places first is taken already.
    ASSERT_NE(scene->createModel("rowboat", "boat", PoseMatrix::identity()), nullptr);
    log->clear();
    // "boat" is refused as a second model of that name, which turns the result to false.
    EXPECT_FALSE(scene->initialize());
    // The leading space and the one after the bracket belong to the logged text; without them the
    // comparison finds nothing.
    EXPECT_TRUE(logged(" Cannot create model instance 'boat' ( model data [rowboat]) in scene [harbour]"));
    EXPECT_TRUE(logged("Scene objects failed"));
    // The records after it are still placed.
    EXPECT_NE(scene->findModel("sea"), nullptr);
    // The sprites come after the objects and report success on their own, even though the objects
    // failed.
    EXPECT_TRUE(logged("Scene sprites created"));
}

// No data entry is written for "nowhere", so making the scene falls back to the debug scene
// instead of failing.
TEST_F(SceneDataTest, MissingDataMakesTheDebugScene)
{
    Scene* scene = makeScene("nowhere");
    ASSERT_NE(scene, nullptr);
    // Logged while the scene is made, so the log must not be cleared before this check.
    EXPECT_TRUE(logged("Can't find resource for scene [nowhere]. Create debug scene"));
    EXPECT_TRUE(scene->isDebugScene());
    ASSERT_NE(scene->sceneData(), nullptr);
    // The debug scene still has a data entry, marked as a substitute. Code that wants to know
    // whether real data exists has to look at the flag, not at a null pointer.
    EXPECT_TRUE(scene->sceneData()->slot().has(SLOT_SUBSTITUTE));
    // Set up, it has its light sets and camera "default", and no objects.
    ASSERT_TRUE(scene->initialize());
    // The set's name is the scene's name followed by "_default".
    EXPECT_EQ(scene->lightSet(1), "nowhere_default");
    EXPECT_EQ(scene->cameraCount(), 1);
    EXPECT_EQ(scene->modelCount(), 0);
    EXPECT_EQ(scene->spriteCount(), 0);
    EXPECT_EQ(scene->lightCount(), 0);
    EXPECT_FALSE(logged("Scene objects created"));
    // Pushed on its entry all the same, it pushes nothing of its own, not
    // even what was made for it.
    Model* model = scene->createModel("cube", "cube", PoseMatrix::identity());
    Sprite* sprite = scene->createSprite("screen", "screen", PoseMatrix::identity());
    Light* light = scene->addLight("lantern", "lantern");
    ASSERT_TRUE(model && sprite && light);
    // The count keeps the errors of before (the models' physics refused).
    const int32_t errorsBefore = log->errorCount();
    // The push succeeds and gives the substitute entry a context like any other, but the three
    // objects made above keep their pushed state false.
    ASSERT_TRUE(scene->push());
    EXPECT_TRUE(scene->pushed());
    EXPECT_NE(registry.contextOf(*scene->sceneData()), nullptr);
    EXPECT_FALSE(model->pushed);
    EXPECT_FALSE(sprite->pushed());
    EXPECT_FALSE(light->pushed);
    EXPECT_EQ(log->errorCount(), errorsBefore) << log->lastText();
    // Taken out again here, so TearDown releases a scene that is no longer pushed.
    ASSERT_TRUE(scene->pop());
}

// With a sky manager present, data that was written properly is not enough: the scene also needs a
// sky under its own name.
TEST_F(SceneDataTest, DataWithoutASkyMakesNoScene)
{
    SkyDataManager skies(render.scenes().context());
    // Replaces the null sky manager from SetUp, which is what turns the sky into a requirement.
    objects.setSceneData(&render.scenes(), &skies, &registry);
    writeSceneData("harbour", HARBOUR_SOURCE);
    log->clear();
    // Asks the repository directly, because the link itself is checked: 0 means that no scene was
    // made.
    EXPECT_EQ(objects.createScene("harbour"), 0);
    // Two messages for one refusal: the first names the sky resource, the second the scene that
    // needed it.
    EXPECT_TRUE(logged("KvSky [harbour] resource is invalid"));
    EXPECT_TRUE(logged("Required sky settings sky for scene [harbour]"));
    // Without data the sky is not asked for.
    EXPECT_NE(makeScene("nowhere"), nullptr);
}

// A tower and its stairs joined by a doorway that the door model opens.
const char* const TOWER_SOURCE = "scene harbour\n"
                                 "model door door 0 1 -3\n"
                                 "model crate crate 0 1 -6\n"
                                 "area tower 0 2 0 3 2 3\n"
                                 "area stairs 0 2 -6 3 2 3\n"
                                 "portal doorway tower stairs 0 1 -3 1 1 0.1 door\n";

// The doorway stands at z = -3 with the door in it, between the camera at z = 1 and the crate at z
// = -6. The crate is drawn only when the camera looks through the doorway while the door is
// moving.
TEST_F(SceneDataTest, AModelBehindAStillDoorOrOutOfViewIsNotDrawn)
{
    // The animation moves the bone "hinge", which the door is given by hand further down because
    // it has no skeleton of its own here.
    animations.add("open", 30, true, {"hinge"});
    sceneHost.animationManager = &animations.animations;
    objects.setHost(&sceneHost);
    writeSceneData("harbour", TOWER_SOURCE);
    Scene* scene = makeScene("harbour");
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(scene->initialize());
    ASSERT_EQ(scene->visibility().areas().size(), 2u);
    ASSERT_TRUE(scene->push());
    // One slot for each model, in the order of the source: 0 is the door, 1 the crate. The cases
    // below read the visible mark of each slot's first part.
    const auto& slots = scene->visibility().registrations();
    ASSERT_EQ(slots.size(), 2u);
    ASSERT_TRUE(slots[0] && slots[1]);
    // The portal's last word, "door", has been resolved to the model with index 0, the first model
    // record.
    EXPECT_EQ(scene->visibility().portals()[0].attachedObject.index, 0);
    CameraCore* camera = scene->currentSceneCamera();
    ASSERT_NE(camera, nullptr);
    Model* door = scene->findModel("door");
    ASSERT_NE(door, nullptr);
    door->addBone("hinge", PoseMatrix::identity());

    // The camera stands in the tower; turned round (rotation about y by pi)
    // it faces the stairs along -z.
    PoseMatrix facingStairs = PoseMatrix::translation({0.0f, 1.0f, 1.0f});
    PoseMatrix facingAway = facingStairs;
    // A half turn about y negates the x and z rows and leaves y alone, so the view direction (0,
    // 0, -1) becomes (0, 0, 1). The position stays the same.
    facingAway.rotation.row[0] = {-1.0f, 0.0f, 0.0f};
    facingAway.rotation.row[2] = {0.0f, 0.0f, -1.0f};
    // The poses are held by reference, so both must stay alive and unchanged while the table is
    // used.
    const struct {
        const char* what;
        const PoseMatrix& pose;
        bool doorMoves;
        bool crateDrawn;
    } cases[] = {
        {"facing the stairs, the door still", facingStairs, false, false},
        {"facing the stairs, the door opening", facingStairs, true, true},
        {"facing away, the door opening", facingAway, true, false},
    };
    // Still door: the crate is hidden though the camera faces it. Opening door: the crate shows.
    // Opening door behind the camera: hidden again, so a moving door alone is not enough.
    for (const auto& c : cases) {
        // Stops what the case before started; otherwise the door would still be moving and the
        // cases would depend on their order.
        door->animation.channels[0].clear();
        if (c.doorMoves) {
            ASSERT_TRUE(door->sequence("[open]")) << log->lastText();
            // A tenth of a second on both clocks takes the animation past its start, so the door
            // is in motion when visibility is worked out.
            CurrentTime step;
            step.world.delta = 0.1;
            step.game.delta = 0.1;
            door->animation.advance(step, false);
        }
        // The pose has to be set before the visibility update, which works from it and renews the
        // marks in the slots.
        camera->setPose(c.pose, CurrentTime {});
        camera->updateVisibility();
        // Turning does not move the camera, so it is in area 0, the tower, in all three cases.
        EXPECT_EQ(camera->visibilityData().currentAreas, std::vector<int32_t> {0}) << c.what;
        EXPECT_EQ(slots[1]->parts[0].visible != 0, c.crateDrawn) << c.what;
        // The door stays marked in every case, even with the camera turned away from it.
        EXPECT_EQ(slots[0]->parts[0].visible, 1) << c.what;
    }
}

// The keeper has two rules: "greet" with one animation, and "idle", whose two lines add up to one
// rule with two animations. Only the last rule may play, so "stand" must not appear.
TEST_F(SceneDataTest, APlacedModelPlaysTheLastRuleOfItsRecordAtPush)
{
    // "stand" is in the library too, so its absence below comes from the choice of rule and not
    // from a missing animation.
    for (const char* name : {"stand", "idle", "look_round"})
        animations.add(name, 20, true, {"bip01"});
    sceneHost.animationManager = &animations.animations;
    objects.setHost(&sceneHost);
    writeSceneData("harbour", "scene harbour\n"
                              "model keeper lamp 0 0 0\n"
                              "rule greet stand 1\n"
                              "rule idle idle 0.5\n"
                              "rule idle look_round 2 1\n"
                              "texture-set 0\n"
                              "model boat rowboat 1 0 0\n");
    Scene* scene = makeScene("harbour");
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(scene->initialize());
    Model* keeper = scene->findModel("keeper");
    Model* boat = scene->findModel("boat");
    ASSERT_NE(keeper, nullptr);
    ASSERT_NE(boat, nullptr);
    EXPECT_EQ(keeper->animation.channels[0].count(), 0) << "the rule waits for the push";
    // The model has no data here: its one bone stands in for a skeleton.
    keeper->addBone("bip01", PoseMatrix::identity());

    // The bone has to be there by now, because the push is what starts the rule.
    ASSERT_TRUE(scene->push());
    const AnimationChannel& body = keeper->animation.channels[0];
    std::vector<std::string> played;
    std::vector<float> speeds;
    // The instances are read in channel order, so the comparison below also checks that the
    // animations follow the order of the rule's lines.
    for (int32_t i = 0; i < body.count(); ++i) {
        played.emplace_back(body.instance(i)->name());
        speeds.push_back(body.instance(i)->timing.speed);
    }
    EXPECT_EQ(played, (std::vector<std::string>{"idle", "look_round"})) << "the last rule, each animation in turn";
    // The speed is the number after the animation's name: "idle idle 0.5" gives 0.5 and "idle
    // look_round 2 1" gives 2.
    EXPECT_EQ(speeds, (std::vector<float>{0.5f, 2.0f}));
    EXPECT_EQ(boat->animation.channels[0].count(), 0) << "a record without rules plays nothing";
}

// The context belongs to the data entry, not to a scene: the first push makes it, later pushes
// join it, and it goes with the last pop.
TEST_F(SceneDataTest, TwoScenesOnOneEntryShareItsContextAndTheFirstSkyIsQueued)
{
    ResourceEntry& entry = writeSceneData("harbour", HARBOUR_SOURCE);
    Scene* first = makeScene("harbour");
    Scene* second = makeScene("harbour");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->sceneData(), &entry);
    EXPECT_EQ(second->sceneData(), &entry);
    // Only the first scene is set up. The second is pushed without it, so registration does not
    // depend on the set-up.
    ASSERT_TRUE(first->initialize());

    ASSERT_TRUE(first->push());
    SceneContext* context = registry.contextOf(entry);
    ASSERT_NE(context, nullptr);
    ASSERT_TRUE(second->push());
    EXPECT_EQ(registry.contextOf(entry), context);
    ASSERT_EQ(context->instances().size(), 2u);
    EXPECT_EQ(context->instances()[0], first);
    // Each of the two scenes counts as an owner of the entry.
    EXPECT_EQ(entry.owners().count(), 2);

    render.queue().updateContexts(FrameView {});
    // Two scenes are registered, yet the sky is queued once: a sky for each scene would give 2.
    EXPECT_EQ(skyItems(), 1u);

    // The first scene leaves first, so the second moves up to index 0 and the context must survive
    // the change.
    ASSERT_TRUE(first->pop());
    EXPECT_EQ(registry.contextOf(entry), context);
    EXPECT_EQ(context->instances()[0], second);
    ASSERT_TRUE(second->pop());
    EXPECT_EQ(registry.contextOf(entry), nullptr);
}

// The push is refused while the render queue is locked, and the refusal leaves nothing behind that
// would stop a later one.
TEST_F(SceneDataTest, ALockedRenderQueueRefusesThePush)
{
    writeSceneData("harbour", HARBOUR_SOURCE);
    Scene* scene = makeScene("harbour");
    ASSERT_NE(scene, nullptr);
    (void)render.queue().setLocked(true);
    log->clear();
    EXPECT_FALSE(scene->push());
    (void)render.queue().setLocked(false);
    // The cause is logged first with the scene and its data, then the failed data push.
    EXPECT_TRUE(logged("Can't push scene [harbour] (harbour): render context locked"));
    EXPECT_TRUE(logged("Can't push scene data [harbour]"));
    EXPECT_FALSE(scene->pushed());
    // The same scene goes in once the lock is off, with no other step between.
    EXPECT_TRUE(scene->push());
}

// Differs from missing data: the entry counts as available, so no debug scene takes its place, but
// it has no contents to place or push.
TEST_F(SceneDataTest, DataThatCannotBeReadPlacesNothingAndIsNotPushed)
{
    // A file the packages list but that cannot be read (here: none).
    ResourceEntry* entry = render.scenes().findOrCreate("wreck", false);
    ASSERT_NE(entry, nullptr);
    // This flag makes the difference to "nowhere": once it is cleared, the entry passes for one
    // that the packages list.
    entry->slot().clearFlags(SLOT_UNAVAILABLE);
    Scene* scene = makeScene("wreck");
    ASSERT_NE(scene, nullptr);
    EXPECT_FALSE(scene->isDebugScene());
    log->clear();
    // An empty set-up is still a success. Only the push reports that the data is invalid.
    ASSERT_TRUE(scene->initialize());
    EXPECT_EQ(scene->modelCount(), 0);
    EXPECT_EQ(scene->spriteCount(), 0);
    EXPECT_FALSE(logged("Scene objects created"));
    EXPECT_FALSE(scene->push());
    // The text is matched letter by letter, its spelling included.
    EXPECT_TRUE(logged("Can't push scene data: resourse [wreck] is invalid"));
    EXPECT_TRUE(logged("Can't push scene data [wreck]"));
    EXPECT_FALSE(scene->pushed());
}

} // namespace
} // namespace kv
