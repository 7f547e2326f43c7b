// The scene's saved record, read as a loaded scene reads it (its shadows and
// timers through the scene's own members, its light sets linked again), then
// written again as the next save would; and the same bytes read by a scene
// itself, which takes the record's cameras, lists and waypoints.
#include "FuzzInput.h"
#include "FuzzTargets.h"
#include "ShadowScene.h"

#include "core/package/ResourceDB.h"
#include "core/path/PathTable.h"
#include "core/resource/ResourceContext.h"
#include "core/resource/kinds/LightSetLibrary.h"
#include "core/stream/MemoryStream.h"
#include "core/thread/SpinLock.h"
#include "core/time/TimeCore.h"
#include "core/timer/TimerCore.h"
#include "scene/ObjectRepository.h"
#include "scene/Scene.h"
#include "render/pass/shadow/SceneShadows.h"
#include "scene/SceneRecord.h"
#include "scene/SceneRecordHost.h"

namespace kv::fuzz {
namespace {

// A light-set name the fuzz library cannot link, so that the refusal is
// reached too.
constexpr const char* UNKNOWN_LIGHT_SET = "unknown";

// The scenes' light sets: only the library's built-in ones, without a
// package. The seed's scene is named so that its default light set,
// "selection_default", is one of them.
constexpr const char* SEED_SCENE = "selection";

struct BuiltInLightSets {
    PathTable paths;
    ResourceDB database{paths};
    SpinLock loadingLock{5};
    TimeCore clocks;
    ResourceContext context{database, loadingLock, clocks};
    LightSetLibrary library{context};

    BuiltInLightSets() { library.installDefaults(); }
};

class RecordScene final : public SceneRecordHost {
public:
    RecordScene() : shadows_(world_, settings_) {}

    SceneShadows& shadows() { return shadows_; }
    TimerCore& timers() { return timers_; }

    int32_t writeShadows(DataStream& stream) const override { return shadows_.write(stream); }
    int32_t readShadows(DataStream& stream) override { return shadows_.read(stream); }
    int32_t writeTimers(DataStream& stream) const override { return timers_.write(stream); }
    int32_t readTimers(DataStream& stream) override { return timers_.read(stream); }
    bool rainShown() const override { return rain_; }
    void showRain() override { rain_ = true; }
    bool relinkLightSets(const SceneRecord& record) override
    {
        for (const std::string& name : record.lightSets) {
            if (name == UNKNOWN_LIGHT_SET)
                return false;
        }
        return true;
    }

private:
    ShadowScene world_;
    ShadowSettings settings_;
    SceneShadows shadows_;
    TimerCore timers_;
    bool rain_ = false;
};

} // namespace

void fuzzSceneRecord(std::span<const uint8_t> bytes)
{
    FuzzInput input(bytes);
    MemoryStream stream = input.stream();
    {
        // Without a repository its lists' links resolve to nothing.
        BuiltInLightSets lights;
        Scene scene("fuzz");
        scene.setLightSets(&lights.library);
        if (scene.read(stream) >= 0) {
            MemoryStream saved;
            (void)scene.write(saved);
        }
        (void)scene.release();
    }
    MemoryStream again = input.stream();
    RecordScene scene;
    SceneRecord record;
    if (record.read(again, scene) < 0)
        return;
    MemoryStream saved;
    (void)record.write(saved, scene);
}

int32_t writeSceneSeed(DataStream& out)
{
    // A set-up scene of a repository: its objects, camera "default", a light
    // area, two dynamic waypoints and a timer, pushed.
    BuiltInLightSets lights;
    ObjectRepository objects;
    objects.setLightSets(&lights.library);
    Scene* scene = objects.scene(objects.createScene(SEED_SCENE));
    int32_t result = -1;
    if (scene && scene->initialize() && scene->push()) {
        (void)scene->setAreaLightSet("gate", 2, Scene::DEFAULT_LIGHT_SET);
        (void)scene->catchAim("spot");
        (void)scene->catchAim("lookout");
        (void)scene->timers().create("bell", 2.0, "ring", false);
        result = scene->write(out);
    }
    if (scene)
        (void)scene->release();
    objects.releaseAll();
    return result;
}

int32_t writeSceneRecordSeed(DataStream& out)
{
    RecordScene scene;
    (void)scene.shadows().addCaster(ShadowScene::CASTER);
    (void)scene.shadows().addReceiver(ShadowScene::RECEIVER);
    (void)scene.timers().create("bell", 2.0, "ring", false);

    SceneRecord record;
    record.lightSets = {"harbour_morning", "harbour_default", "", "harbour_night"};
    SceneLightAreaRecord area;
    area.lightSets = {"cellar", "cellar", "cellar_evening", ""};
    area.name = "cellar";
    area.box.setPoseScaled(PoseMatrix::translation({1.0f, 0.0f, 2.0f}), {2.0f, 1.0f, 3.0f});
    record.lightAreas = {area};
    record.mainCharacter = GameObjectLink(2);
    CameraCoreRecord camera;
    camera.name = "default";
    camera.blender.items.resize(1);
    camera.autoCamera.mask = "harbour";
    record.cameras = {camera, CameraCoreRecord{}};
    record.currentCamera = 0;
    record.triggers.triggers = {GameObjectLink(9)};
    record.teleportPoints.points.resize(2);
    record.sky.weather = 1;
    record.dynamicWaypoints = 2;
    record.actions.screen = "map";
    record.ambientAreaName = "shore";
    record.models = {GameObjectLink(2), GameObjectLink(3)};
    record.lights = {GameObjectLink(4)};
    record.sounds[2] = {GameObjectLink(7)};
    record.dialogs = {GameObjectLink(8)};
    record.mainDialog = GameObjectLink(8);
    SceneBlendSet set;
    set.first = 1;
    set.items.resize(1);
    set.items[0].name = "fade";
    record.blendSets = {set};
    return record.write(out, scene);
}

} // namespace kv::fuzz
