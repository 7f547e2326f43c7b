// The scene in a saved game: its record is filled from the scene's own state
// and read back into it. The objects behind the links are saved on their own
// and made again by the object repository under the same links, after the
// scene: a read scene's lists name objects that come later in the stream.
#include "scene/Scene.h"

#include "core/log/Logger.h"
#include "core/resource/kinds/LightSetLibrary.h"
#include "core/time/CurrentTime.h"
#include "core/timer/TimerCore.h"
#include "render/pass/shadow/SceneShadows.h"
#include "scene/SceneRecord.h"
#include "scene/SceneShadowWorld.h"

namespace kv {

namespace {

// The settings of the shadows read only to check a record: their lists are
// all that is read.
const ShadowSettings& checkedShadowSettings()
{
    static const ShadowSettings settings;
    return settings;
}

// Saved dynamic waypoints come back without their placement.
PoseMatrix zeroPlacement()
{
    PoseMatrix pose;
    for (Vector3& row : pose.rotation.row)
        row = Vector3{0.0f, 0.0f, 0.0f};
    pose.origin = Vector3{0.0f, 0.0f, 0.0f};
    return pose;
}

} // namespace

int32_t Scene::write(DataStream& out) const
{
    SceneRecord record;
    record.flags = sceneFlags;
    record.lightSets = lightSets_.savedNames();
    record.lightAreas.reserve(static_cast<size_t>(lightSets_.areaCount()));
    for (int32_t i = 0; i < lightSets_.areaCount(); ++i) {
        const LightArea& area = lightSets_.areaAt(i);
        std::array<std::string, 4> names;
        for (size_t slot = 0; slot < names.size(); ++slot)
            names[slot] = SceneLightSets::savedName(area.slots[slot]);
        record.lightAreas.push_back(SceneLightAreaRecord{names, area.name, area.box});
    }
    record.physicsScene = kept_.physicsScene;
    record.pose = pose_;
    record.currentCamera = currentCamera_ >= 0 && currentCamera_ < cameraCount() ? currentCamera_ : -1;
    record.mainCharacter = mainCharacter_;
    record.cameras.reserve(cameras_.size());
    for (const auto& camera : cameras_)
        record.cameras.push_back(camera->record());
    record.triggers = triggers_.links();
    record.visibility = pvs_;
    record.teleportPoints = kept_.teleportPoints;
    record.sky = sky_;
    record.dynamicWaypoints = dynamicWaypointCount();
    record.actions = actions_->record();
    record.ambientAreaName = kept_.ambientAreaName;
    record.grids = kept_.grids;
    record.models = lists_.models.links();
    record.sprites = lists_.sprites.links();
    record.lights = lists_.lights.links();
    record.particles = lists_.particles.links();
    for (size_t channel = 0; channel < record.sounds.size(); ++channel)
        record.sounds[channel] = lists_.sounds[channel].links();
    record.mainDialog = kept_.mainDialog;
    record.dialogs = lists_.dialogs.links();
    record.blendSets = kept_.blendSets;
    return record.write(out, *this);
}

int32_t Scene::read(DataStream& in)
{
    // The shadows and timers read themselves from the stream, in the middle
    // of the record: the record is checked whole first, with those two read
    // into stand-ins of their own, so that a refused record leaves the scene
    // as it was. Only then is it read again, into the scene.
    const int32_t start = in.tell();
    {
        SceneRecord checked;
        checked.blendSets = kept_.blendSets;
        checkingRecord_ = true;
        const int32_t result = checked.read(in, static_cast<SceneRecordHost&>(*this));
        checkingRecord_ = false;
        if (result < 0)
            return result;
        if (!acceptsRecord(checked))
            return -1;
    }
    if (in.setPosition(start) < 0)
        return -1;
    SceneRecord record;
    // Without blend sets in the record the scene keeps its own.
    record.blendSets = kept_.blendSets;
    const int32_t result = record.read(in, static_cast<SceneRecordHost&>(*this));
    if (result < 0)
        return result;
    restoreRecord(record);
    return result;
}

bool Scene::acceptsRecord(const SceneRecord& record) const
{
    const int32_t cameras = static_cast<int32_t>(record.cameras.size());
    if (record.currentCamera >= -1 && record.currentCamera < cameras)
        return true;
    return logger().error("Can't read scene [%s]: current camera %d of %d cameras", GameObject::name().c_str(),
        record.currentCamera, cameras);
}

void Scene::restoreRecord(const SceneRecord& record)
{
    // The flags as read: not pushed, the path grid fetched again, every
    // scheduled task due at the first simulate.
    sceneFlags = record.flags;
    lightSets_.clear();
    lightSets_.restoreNames(record.lightSets);
    for (const SceneLightAreaRecord& area : record.lightAreas)
        lightSets_.restoreArea(area.name, area.lightSets, area.box);
    // Every name was found while the record was read.
    (void)lightSets_.relink();
    kept_.physicsScene = record.physicsScene;
    pose_ = record.pose;
    mainCharacter_ = record.mainCharacter;

    cameras_.clear();
    cameras_.reserve(record.cameras.size());
    for (const CameraCoreRecord& saved : record.cameras) {
        auto camera = std::make_unique<CameraCore>(&cameraHost_, std::string(), CurrentTime{});
        camera->restore(saved);
        cameras_.push_back(std::move(camera));
    }
    currentCamera_ = record.currentCamera;

    triggers_.restore(record.triggers);
    pvs_ = record.visibility;
    kept_.teleportPoints = record.teleportPoints;
    sky_ = record.sky;

    dynamicWaypoints_.clear();
    for (int32_t i = 0; i < record.dynamicWaypoints; ++i)
        dynamicWaypoints_.push_back(std::make_unique<KvPose_Point>(std::string_view(), zeroPlacement()));
    actions_->restore(record.actions);
    kept_.ambientAreaName = record.ambientAreaName;

    kept_.grids = record.grids;
    lists_.models.links() = record.models;
    lists_.sprites.links() = record.sprites;
    lists_.lights.links() = record.lights;
    lists_.particles.links() = record.particles;
    for (size_t channel = 0; channel < record.sounds.size(); ++channel)
        lists_.sounds[channel].links() = record.sounds[channel];
    kept_.mainDialog = record.mainDialog;
    lists_.dialogs.links() = record.dialogs;
    kept_.blendSets = record.blendSets;
    // Shown again while the record was read; a record saved without it
    // leaves the scene without rain.
    if ((record.flags & SceneRecord::FLAG_RAIN_SHOWN) == 0)
        releaseRain();
}

int32_t Scene::writeShadows(DataStream& stream) const
{
    return shadows_->write(stream);
}

int32_t Scene::readShadows(DataStream& stream)
{
    if (!checkingRecord_)
        return shadows_->read(stream);
    SceneShadows checked(*shadowWorld_, checkedShadowSettings());
    return checked.read(stream);
}

int32_t Scene::writeTimers(DataStream& stream) const
{
    return timers_->write(stream);
}

int32_t Scene::readTimers(DataStream& stream)
{
    if (!checkingRecord_)
        return timers_->read(stream);
    TimerCore checked;
    const int32_t result = checked.read(stream);
    // Gone without a word: these timers were never the scene's.
    checked.removeAll();
    return result;
}

bool Scene::knowsLightSet(const std::string& name) const
{
    return name == DEFAULT_LIGHT_SET || (lightSetLibrary_ && lightSetLibrary_->request(name, true));
}

bool Scene::relinkLightSets(const SceneRecord& record)
{
    // An empty slot names no light set and has nothing to link.
    for (const std::string& name : record.lightSets)
        if (!name.empty() && !knowsLightSet(name))
            return false;
    for (const SceneLightAreaRecord& area : record.lightAreas)
        for (const std::string& name : area.lightSets)
            if (!name.empty() && !knowsLightSet(name))
                return false;
    return true;
}

} // namespace kv
