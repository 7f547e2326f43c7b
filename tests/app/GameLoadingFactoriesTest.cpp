// The loading factories, through a whole saved game whose repository block
// (the last record) is one the repository's own writer made: every kind
// reaches its factory and the game saves the same block again; a record the
// factory of its kind refuses fails the load with the kind's message.
#include "character/PathGrid.h"
#include "character/PathObject.h"
#include "app/GameCommands.h"
#include "app/GameSaveState.h"
#include "app/GameCore.h"
#include "app/GameCoreFixture.h"
#include "app/LoadingStandIns.h"
#include "character/PhysicsModel.h"
#include "character/PhysicsTrigger.h"
#include "kvdlg/DialogRawWriter.h"
#include "kvphys/PhysFileWriter.h"
#include "core/script/ScriptEngine.h"
#include "model/Model.h"
#include "render/device/VideoCore.h"
#include "core/script/ScriptEvent.h"
#include "scene/CameraCoreRecord.h"
#include "scene/ObjectRepository.h"
#include "scene/FakeSceneHost.h"
#include "scene/SceneRecord.h"
#include "scene/pose/KvPoseTrigger.h"
#include "scene/SceneSoundHost.h"
#include "scene/StandInObject.h"
#include "sound/Sound.h"
#include "sound/SoundAliases.h"
#include "sound/SoundCore.h"
#include "story/DialogRecord.h"
#include "support/StreamBytes.h"
#include "kvscene/PlainEffectSource.h"
#include "platform/audio/NullAudioOutput.h"
#include "support/SceneResources.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace kv {
namespace {

// One stand-in record to add after the scene "harbour" (link 1).
struct Record {
    int32_t kind;
    const char* name;
    int32_t sceneIndex;
    int32_t subtype;
    // A model's data when it is not its name.
    const char* data = nullptr;
};

// Where the scene's flag word lies in a block: after the free count (0) and
// the slot count, the scene's kind, scene index, link, subtype, the name's
// length and "harbour".
constexpr size_t SCENE_FLAGS = 4 + 4 + 4 * 4 + 1 + 7;

// Without a device every sound is a dummy of its source; its record is
// that of any sound. The scene makes its sounds through this.
struct DummySoundHost final : SceneSoundHost {
    explicit DummySoundHost(SoundCore& core) : sounds(core) {}
    std::unique_ptr<GameObject> createSound(const char* name, int32_t channel, uint32_t,
        const std::string& source) override
    {
        SoundSource* found = sounds.sources().findEffect(channel, source);
        return found ? sounds.newDummySound(*found, name) : nullptr;
    }
    bool soundsSilenced() const override { return true; }
    uint32_t soundFlags(const GameObject& sound) const override { return static_cast<const Sound&>(sound).flags(); }
    void clearSoundFlags(GameObject&, uint32_t) override {}
    void setSoundFlags(GameObject&, uint32_t) override {}
    void startSoundBlend(GameObject&, double, double) override {}
    void fadeOutSound(GameObject&, double) override {}
    bool soundFading(const GameObject&) const override { return false; }
    bool playSound(GameObject&) override { return false; }
    bool stopSound(GameObject&, bool) override { return false; }
    bool releaseSound(GameObject& sound) override { return static_cast<Sound&>(sound).release(); }
    bool pushSound(GameObject& sound) override { return static_cast<Sound&>(sound).push(); }
    bool popSound(GameObject& sound) override { return static_cast<Sound&>(sound).pop(); }
    bool disconnectSound(GameObject& sound) override { return static_cast<Sound&>(sound).disconnect(); }
    bool updateSoundVolume(GameObject&) override { return true; }
    bool scriptEventsBlocked() const override { return false; }
    void setScriptEventsBlocked(bool) override {}
    void dispatchScriptEvents() override {}

    SoundCore& sounds;
};

// A scene's dialog as the repository saves it: under its dialog data's name,
// with the record of a dialog never played.
struct SavedDialog final : GameObject {
    SavedDialog(const char* data, int32_t owner) : GameObject(data), scene(owner) {}
    int32_t type() const override { return OBJECT_DIALOG; }
    int32_t sceneIndex() const override { return scene; }
    int32_t write(DataStream& stream) const override { return writeDialogRecord(stream, DialogRecordFields{}); }
    int32_t scene;
};

// A scene's path object as the repository saves it: under its grid's name,
// with an empty path object's record.
struct SavedPathObject final : GameObject {
    SavedPathObject(const char* grid, int32_t owner) : GameObject(grid), scene(owner) {}
    int32_t type() const override { return OBJECT_GRID; }
    int32_t sceneIndex() const override { return scene; }
    int32_t write(DataStream& stream) const override
    {
        PathGrid none;
        return PathObject(none, "").write(stream);
    }
    int32_t scene;
};

// The saved block of the scene "harbour" (with the objects "cube" and
// "lamp" and the sprite "screen" its data places, at links 2 to 4) and the
// records. Its camera's projection follows `video`'s display mode.
std::string blockOf(const std::vector<Record>& records, int32_t* soundLink = nullptr,
                    const VideoSettings& video = VideoSettings{})
{
    SoundCore sounds{platform::createNullAudioDevice};
    DummySoundHost dummies(sounds);
    test::FakeSceneHost host;
    host.soundHost = &dummies;
    host.video = video;
    test::SceneResources resources{{"harbour"}, {}, {{"harbour", test::HARBOUR_SCENE_SOURCE}}};
    ObjectRepository objects;
    objects.setHost(&host);
    objects.setLightSets(resources.get());
    objects.setSceneData(resources.scenes(), resources.skies(), nullptr);
    EXPECT_EQ(objects.createScene("harbour"), 1);
    EXPECT_TRUE(objects.scene(1)->initialize());
    // Pushed, as the game's current scene is.
    EXPECT_TRUE(objects.scene(1)->push());
    for (const Record& r : records) {
        // Models, particle effects, lights and sprites are the scene's own
        // (the first two with their placement for a body).
        Scene& scene = *objects.scene(1);
        if (r.sceneIndex == 1 && r.kind == OBJECT_MODEL) {
            EXPECT_NE(scene.createModel(r.data ? r.data : r.name, r.name, PoseMatrix::identity()), nullptr);
            continue;
        }
        if (r.sceneIndex == 1 && r.kind == OBJECT_PARTICLE) {
            EXPECT_NE(scene.createParticle(r.name, r.name, 1.0f, PoseMatrix::identity()), nullptr);
            continue;
        }
        if (r.sceneIndex == 1 && r.kind == OBJECT_LIGHT) {
            EXPECT_NE(scene.addLight(r.name, r.name), nullptr);
            continue;
        }
        if (r.sceneIndex == 1 && r.kind == OBJECT_SPRITE) {
            EXPECT_NE(scene.createSprite(r.name, r.name, PoseMatrix::identity()), nullptr);
            continue;
        }
        if (r.sceneIndex == 1 && r.kind == OBJECT_TRIGGER && r.subtype == 0) {
            KvPose_Trigger pose;
            pose.setName(r.name);
            EXPECT_NE(scene.triggers().addTrigger(pose), nullptr);
            continue;
        }
        if (r.kind == OBJECT_SOUND) {
            GameObject* sound = scene.addSound(r.name, r.subtype, 0, r.name);
            EXPECT_NE(sound, nullptr) << r.name;
            if (soundLink && sound)
                *soundLink = sound->selfLink();
            continue;
        }
        // Physics objects and path objects save their links (and a model its
        // empty lists).
        std::unique_ptr<GameObject> object;
        if (r.kind == OBJECT_PHYSICS_TRIGGER) {
            object = std::make_unique<PhysicsTrigger>(r.name);
        } else if (r.kind == OBJECT_PHYSICS_MODEL) {
            auto body = std::make_unique<PhysicsModel>(r.name, nullptr);
            body->setFlags(PhysicsModel::FLAG_INITIALIZED);
            object = std::move(body);
        } else if (r.kind == OBJECT_GRID) {
            object = std::make_unique<SavedPathObject>(r.name, r.sceneIndex);
        } else if (r.kind == OBJECT_DIALOG) {
            object = std::make_unique<SavedDialog>(r.name, r.sceneIndex);
        } else {
            object = std::make_unique<StandInObject>(r.kind, r.name, r.subtype, r.sceneIndex);
        }
        EXPECT_GT(objects.allocate(object), 0);
    }
    // The game's loading step made the renderer's device data again, which
    // marks every model of the scene for a refresh that its saved flags keep.
    if (objects.scene(1))
        objects.scene(1)->invalidateModels();
    MemoryStream out;
    EXPECT_GT(objects.write(out), 0);
    objects.releaseAll();
    return test::contentsOf(out);
}

// A game with the scene "harbour" loaded, and its saved state.
struct SavedGame {
    test::GameCoreFixture game;
    test::TestGame* app = nullptr;
    // The saved game without its repository block.
    std::string state;

    void start()
    {
        game.folder.script("main.lua", test::HARBOUR_ON_ENTER);
        // The repository then holds the scene alone: no trigger of its set.
        game.folder.dir.write("src/waypoints/harbour.wp", test::compiledWaypoints(test::sceneWaypointsSource(false)));
        // The sprite the saved blocks add.
        game.folder.dir.write("src/sprites/map.sprite", test::compiledSprite(test::TEST_BARE_SCREEN_SOURCE));
        // The particle effect the saved blocks add: without layers, as the
        // writer's scene (which has no effect data) saves its particle.
        game.folder.dir.write("src/data.txt", game.folder.dir.read("src/data.txt") + "particle.effect >> particles\n" +
                                                  ".fh4 >> physics\n.fx4 >> physics\ndialog.dlg >> dialogs\n");
        // The dialog data the saved blocks' dialog is made of: no labels.
        game.folder.dir.write("src/dialogs/talk.dlg", tools::dialogFileBytes(KvDialogData{}));
        SceneSourceResult smoke = compilePlainEffect("effect smoke\ntype system\n");
        ASSERT_TRUE(smoke.written);
        game.folder.dir.write("src/particles/smoke.effect", test::contentsOf(smoke.bytes));
        // The description of the physics model the saved blocks add: empty,
        // as a body of a model without collision is.
        MemoryStream hullHeader;
        MemoryStream hullData;
        ASSERT_GE(tools::writePhysHeader(hullHeader, tools::PhysModelFields{}), 0);
        ASSERT_GE(tools::writePhysData(hullData, tools::PhysModelFields{}), 0);
        game.folder.dir.write("src/physics/hull.fh4", test::contentsOf(hullHeader));
        game.folder.dir.write("src/physics/hull.fx4", test::contentsOf(hullData));
        ASSERT_TRUE(game.folder.build());
        ASSERT_NE(game.makeAndEnter(), nullptr);
        app = game.core.get();
        MemoryStream saved;
        ASSERT_GT(app->saveState().save_all(saved), 0);
        const std::string bytes = test::contentsOf(saved);
        const std::string sceneOnly = blockOf({}, nullptr, app->video().currentSettings());
        ASSERT_EQ(bytes.substr(bytes.size() - sceneOnly.size()), sceneOnly) << "the repository block ends the save";
        state = bytes.substr(0, bytes.size() - sceneOnly.size());
    }
    int32_t load(const std::string& block)
    {
        MemoryStream in = test::memoryStreamOf(state + block);
        return app->saveState().load_all(in);
    }
};

struct LoadingFactories : ::testing::Test, SavedGame {
    void SetUp() override { start(); }
};

TEST_F(LoadingFactories, EveryKindReachesItsFactoryAndSavesTheSameBlockAgain)
{
    int32_t bellLink = 0;
    const std::string block = blockOf({
        {OBJECT_PARTICLE, "smoke", 1, 0}, {OBJECT_MODEL, "hero", 1, 0}, {OBJECT_PHYSICS_MODEL, "hull", 1, 0},
        {OBJECT_TRIGGER, "gate", 1, 0}, {OBJECT_PHYSICS_TRIGGER, "gate", 1, 0}, {OBJECT_SOUND, "bell", 1, 3},
        {OBJECT_LIGHT, "lantern", 1, 0}, {OBJECT_DIALOG, "talk", 1, 0}, {OBJECT_SPRITE, "map", 1, 0},
        {OBJECT_GRID, "paths", 1, 0},
    }, &bellLink, app->video().currentSettings());
    ASSERT_GT(load(block), 0) << game.logTexts().back();
    // In the saved order of kinds; the scene itself is a scene.
    const std::vector<LoadingStandIns::Creation> expected = {
        {OBJECT_PARTICLE, "smoke", 0, 1}, {OBJECT_MODEL, "cube", 0, 1}, {OBJECT_MODEL, "lamp", 0, 1},
        {OBJECT_MODEL, "hero", 0, 1}, {OBJECT_LIGHT, "lantern", 0, 1}, {OBJECT_SPRITE, "screen", 0, 1},
        {OBJECT_SPRITE, "map", 0, 1}, {OBJECT_GRID, "paths", 0, 1},
        // A physics object gives its physics scene's or owner's link (none
        // here) as its scene.
        {OBJECT_PHYSICS_MODEL, "hull", 0, 0}, {OBJECT_PHYSICS_TRIGGER, "gate", 0, 0}, {OBJECT_DIALOG, "talk", 0, 1},
    };
    EXPECT_EQ(app->loadingStandIns().made(), expected);
    ASSERT_NE(app->commands().currentScene(), nullptr);
    EXPECT_TRUE(game.logged("Fail while create model [hero]: Resource file [hero.mh4] not found"));
    // The models are back in their scene, the lamp where it was.
    EXPECT_EQ(app->commands().enumObjCount(OBJECT_MODEL), 3);
    EXPECT_FLOAT_EQ(app->commands().distance2object("lamp", "cube:top"), 0.25f);
    // The trigger is the scene's again, under its saved name.
    EXPECT_NE(app->commands().scene_findTrigger("gate"), nullptr);
    // The sound is the scene's again.
    EXPECT_EQ(app->commands().scene_soundCount(3), 1);
    MemoryStream again;
    ASSERT_GT(app->saveState().save_all(again), 0);
    const std::string bytes = test::contentsOf(again);
    // The same block, but the scene's flags: reading marked its path grid to
    // be fetched again and every scheduled task due (no step ran since).
    std::string restored = block;
    uint32_t flags = 0;
    std::memcpy(&flags, restored.data() + SCENE_FLAGS, 4);
    flags |= SceneRecord::FLAG_RELOAD_PATH_GRID | SceneRecord::FLAG_FORCE_DUE;
    std::memcpy(restored.data() + SCENE_FLAGS, &flags, 4);
    // Reading marks every model's skeleton for a rebuild, and pushing the
    // model rebuilds it: the skeleton flags are saved as they were.
    // And the camera's frustum: reading keeps the game camera's own until
    // its next update.
    const std::string saved = bytes.substr(bytes.size() - block.size());
    const size_t camera = restored.find(std::string("\x01\0\0\0default\0", 12));
    ASSERT_NE(camera, std::string::npos);
    const size_t frustumAt = camera + 4 + CameraCoreRecord::NAME_SIZE + 2 * 48 + 4 * 64 + 4 +
                             IntersectionOBBox::RECORD_SIZE + IntersectionSphere::RECORD_SIZE;
    restored.replace(frustumAt, IntersectionFrustum::RECORD_SIZE, saved.substr(frustumAt, IntersectionFrustum::RECORD_SIZE));
    EXPECT_EQ(saved, restored);

    // The world moves the sound to the scene's waypoints.
    EXPECT_FALSE(app->commands().teleport(bellLink, "nowhere", 0.0f));
    EXPECT_TRUE(game.logged("Required waypoint with name [nowhere] to execute TELEPORT for Sound object [bell]"));
    EXPECT_TRUE(app->commands().teleport(bellLink, "start", 0.0f));
    EXPECT_FALSE(game.logged("Object type [sound] (bell) not support teleport command"));
}

TEST_F(LoadingFactories, AModelComesBackOfItsDataUnderItsInstanceName)
{
    const std::string block = blockOf({{OBJECT_MODEL, "crate1", 1, 0, "cube"}}, nullptr, app->video().currentSettings());
    ASSERT_GT(load(block), 0) << game.logTexts().back();
    const std::vector<LoadingStandIns::Creation> expected = {
        {OBJECT_MODEL, "cube", 0, 1}, {OBJECT_MODEL, "lamp", 0, 1}, {OBJECT_MODEL, "cube", 0, 1},
        {OBJECT_SPRITE, "screen", 0, 1},
    };
    EXPECT_EQ(app->loadingStandIns().made(), expected);
    const Model* crate = app->commands().scene_findObject("crate1", false);
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(crate->dataName, "cube");
    EXPECT_EQ(crate->GameObject::name(), "cube");
    const Model* cube = app->commands().scene_findObject("cube", false);
    ASSERT_NE(cube, nullptr);
    EXPECT_NE(cube, crate);
    EXPECT_EQ(app->commands().enumObjCount(OBJECT_MODEL), 3);
}

TEST_F(LoadingFactories, ARefusedRecordFailsTheLoadWithItsKindsMessage)
{
    struct Case {
        Record record;
        int32_t failingKind;
        const char* message;
    };
    const Case cases[] = {
        {{OBJECT_MODEL, "hero", 0, 0}, -1, "Can't find parent scene for model [hero]"},
        {{OBJECT_PARTICLE, "smoke", 9, 0}, -1, "Can't find parent scene for particle [smoke]"},
        {{OBJECT_TRIGGER, "gate", 1, 1}, -1, "Invalid trigger type [gate] for loading"},
        {{OBJECT_TRIGGER, "gate", 0, 0}, -1, "Can't find parent scene for trigger [gate] for loading"},
        {{OBJECT_LIGHT, "lantern", 1, 0}, OBJECT_LIGHT, "Can't create light [lantern] for loading"},
        {{OBJECT_PHYSICS_TRIGGER, "gate", 1, 0}, OBJECT_PHYSICS_TRIGGER,
            "Can't create physics trigger [gate] for loading"},
        {{OBJECT_PHYSICS_MODEL, "hull", 1, 0}, OBJECT_PHYSICS_MODEL, "Can't create physics model [hull] for loading"},
        // No description of that name among the physics files.
        {{OBJECT_PHYSICS_MODEL, "raft", 1, 0}, -1, "Can't create physics model [raft] for loading"},
        {{OBJECT_GRID, "paths", 1, 0}, -1, nullptr},
        {{OBJECT_GRID, "paths", 1, 0}, OBJECT_SCENE, "Can't create scene [harbour] for loading"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message ? c.message : "accepted");
        SavedGame fresh;
        fresh.start();
        if (::testing::Test::HasFatalFailure())
            return;
        if (c.failingKind >= 0)
            fresh.app->loadingStandIns().failKind(c.failingKind);
        const int32_t result = fresh.load(blockOf({c.record}));
        if (!c.message) {
            EXPECT_GT(result, 0);
            continue;
        }
        EXPECT_LT(result, 0);
        EXPECT_TRUE(fresh.game.logged(c.message));
    }
}

} // namespace
} // namespace kv
