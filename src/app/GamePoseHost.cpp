/*
 * Serves the pose code as its way into the game: finding, creating and deleting triggers, models,
 * particles and lights, and reaching physics, quests, clocks and the sound lock. Lookups and
 * creation go through GameCommands or the current scene, while deletion goes through the scene the
 * object itself belongs to, found by sceneOf. The host registers itself globally when constructed
 * and withdraws when destroyed, and it keeps references to the commands, repository, sound core
 * and clocks, so these must outlive it.
 */
#include "app/GamePoseHost.h"

#include "app/GameNpcRandomizer.h"

#include "app/GameCommands.h"
#include "app/GameQuestHost.h"
#include "character/ModelController.h"
#include "character/PhysicsModel.h"
#include "core/log/Logger.h"
#include "core/util/StringUtils.h"
#include "model/Model.h"
#include "scene/Light.h"
#include "scene/ObjectRepository.h"
#include "scene/Particle.h"
#include "scene/Scene.h"
#include "scene/trigger/Trigger.h"
#include "scene/trigger/TriggerStatic.h"
#include "sound/SoundCore.h"

namespace kv {

GamePoseHost::GamePoseHost(GameCommands& commands, ObjectRepository& objects, SoundCore& sound, TimeCore& clocks)
    : commands_(commands), objects_(objects), sound_(sound), clocks_(clocks)
{
    setPoseInstanceHost(this);
}

GamePoseHost::~GamePoseHost()
{
    // Another host may have registered since; clearing the pointer unconditionally would cut that
    // one off.
    if (poseInstanceHost() == this)
        setPoseInstanceHost(nullptr);
}


// Resolves the object's stored scene link, giving null for link 0 and for a link whose scene is no
// longer alive, so callers must test the result.
Scene* GamePoseHost::sceneOf(const GameObject& object)
{
    const int32_t link = object.sceneIndex();
    return link != 0 && objects_.alive(link) ? objects_.scene(link) : nullptr;
}

GameObjectLink GamePoseHost::findObject(const std::string& name)
{
    return GameObjectLink::fromObject(commands_.scene_findObject(name.c_str(), true));
}

Trigger* GamePoseHost::findTrigger(const char* name)
{
    return commands_.scene_findTrigger(name);
}

std::string GamePoseHost::triggerName(const char* name)
{
    return commands_.scene_triggerName(name);
}

TriggerStatic* GamePoseHost::addTrigger(const KvPose_Trigger& pose)
{
    // New triggers land in the current scene; with none, the caller gets null.
    Scene* scene = commands_.currentScene();
    return scene ? scene->triggers().addTrigger(pose) : nullptr;
}

TriggerStatic* GamePoseHost::createModelTrigger(const KvPose_Model& pose)
{
    return commands_.scene_createModelTrigger(pose);
}

bool GamePoseHost::deleteTrigger(Trigger& trigger)
{
    // The trigger's own scene is used, which need not be the current one; false also covers a
    // trigger without a live scene.
    Scene* scene = sceneOf(trigger);
    return scene && scene->triggers().deleteTrigger(&trigger);
}

Model* GamePoseHost::findModel(const char* name, bool report)
{
    return commands_.scene_findObject(name, report);
}

Model* GamePoseHost::createModel(const char* data, const char* name, const PoseMatrix& placement,
                                 int32_t createFlags, int32_t requestedLink)
{
    return commands_.scene_createModel(data, name, placement, createFlags, requestedLink);
}

bool GamePoseHost::deleteModel(Model& model)
{
    Scene* scene = sceneOf(model);
    return scene && scene->deleteModel(&model);
}

void GamePoseHost::teleportPhysics(Model& model)
{
    if (model.physicsModel)
        model.physicsModel->markTeleported();
}

void GamePoseHost::scalePhysics(Model& model, const Vector3& scale)
{
    if (model.physicsModel)
        model.physicsModel->setScale(scale);
}

void GamePoseHost::followTrajectory(Model& model, const std::string& poseName)
{
    if (model.controller)
        (void)model.controller->go2trajectory(poseName, true);
}

Particle* GamePoseHost::findParticle(const char* name, bool report)
{
    return commands_.scene_findParticle(name, report);
}

Particle* GamePoseHost::createParticle(const char* data, const char* name, const PoseMatrix& placement)
{
    // The command takes the name before the data, the reverse of this method's order and of the
    // model and light calls.
    return commands_.scene_createParticle(name, data, placement);
}

void GamePoseHost::deleteParticle(Particle& particle)
{
    if (Scene* scene = sceneOf(particle)) {
        (void)scene->deleteParticle(&particle);
        // The scene has handled the deletion, so the repository must not be asked to destroy the
        // same slot as well.
        return;
    }
    // An effect without a scene goes with its slot.
    if (particle.selfLink() != 0)
        objects_.destroy(particle.selfLink());
}

Light* GamePoseHost::findLight(const char* name, bool report)
{
    return commands_.scene_findLight(name, report);
}

// Searches the current scene directly with a bounded name, bypassing the command that findLight
// uses, and has no report option.
Light* GamePoseHost::findSceneLight(const char* name)
{
    Scene* scene = commands_.currentScene();
    return scene ? scene->findLight(boundedName(name)) : nullptr;
}

Light* GamePoseHost::addLight(const char* data, const char* name, const PoseMatrix& placement)
{
    return commands_.scene_addLight(data, name, placement);
}

void GamePoseHost::deleteLight(Light& light)
{
    if (Scene* scene = sceneOf(light))
        (void)scene->deleteLight(&light);
}

const NpcCandidate* GamePoseHost::chooseNpcCandidate(const char* group, const PoseMatrix& pose)
{
    // Without a chooser or a group the answer is null, so the caller needs a path for no
    // candidate.
    return npcs_ && group ? npcs_->chooseNpcRandomization(group, pose) : nullptr;
}

void GamePoseHost::applyQuestRecords(const std::string& poseName, GameObject& object)
{
    // The type test comes before the cast and is what makes it valid; objects of other types are
    // left untouched, as is everything while either quest pointer is null.
    if (quests_ && questHost_ && object.type() == OBJECT_MODEL)
        questHost_->applyToPlacedModel(*quests_, static_cast<Model&>(object), poseName.c_str());
}

CurrentTime GamePoseHost::currentTime()
{
    return CurrentTime(clocks_, -1.0);
}

void GamePoseHost::lockEngine()
{
    // The engine lock is the sound core's own, so a lockEngine call must be paired with
    // unlockEngine.
    sound_.lock();
}

void GamePoseHost::unlockEngine()
{
    sound_.unlock();
}

} // namespace kv
