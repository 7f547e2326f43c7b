// A pose host for tests on a real scene: the scene commands the game answers
// with, on the scene the test makes current (none: every lookup and
// creation gives nothing), random characters from a list the test fills,
// and an engine lock that counts and tells whether a model was made under
// it.
#pragma once

#include "character/ModelController.h"
#include "character/PhysicsModel.h"
#include "core/log/Logger.h"
#include "model/Model.h"
#include "scene/Light.h"
#include "scene/ObjectRepository.h"
#include "scene/Particle.h"
#include "scene/Scene.h"
#include "scene/npc/NpcCandidate.h"
#include "scene/pose/PoseInstanceHost.h"
#include "scene/trigger/Trigger.h"
#include "scene/trigger/TriggerStatic.h"
#include "scene/trigger/TriggersCore.h"

#include <string>
#include <vector>

namespace kv::test {

// Lookups and creations go to the scene in `scene`, but deletions ask the object itself which
// scene it belongs to, so an object is removed from its own scene even after the test has made
// another one current.
class ScenePoseHost final : public PoseInstanceHost {
public:
    // The repository is kept by reference and read on each deletion, so it must outlive the host.
    explicit ScenePoseHost(ObjectRepository& objects) : objects_(objects) {}

    // Not owned. The test sets it and must clear or replace it before that scene goes away.
    Scene* scene = nullptr;
    // Offered in turn, one a draw; none offers no character.
    std::vector<NpcCandidate> candidates;
    // One entry for each draw, including draws that found no candidates. Its size also picks the
    // next candidate, so clearing it starts the turn again at the first.
    std::vector<std::string> drawnGroups;
    // The names of the poses whose quest records were asked for, in call order; nothing is applied
    // to the object.
    std::vector<std::string> questRecords;
    // Counts every lock taken and is not lowered by an unlock, whereas lockDepth returns to 0 once
    // the calls balance.
    int32_t locks = 0;
    int32_t lockDepth = 0;
    // For each model made: whether the engine lock was held.
    std::vector<bool> madeUnderLock;

    GameObjectLink findObject(const std::string& name) override
    {
        // Only models are searched, and with reporting on, so a miss logs the model error.
        return GameObjectLink::fromObject(findModel(name.c_str(), true));
    }
    Trigger* findTrigger(const char* name) override
    {
        return scene ? scene->triggers().at(scene->triggers().find(name)) : nullptr;
    }
    // The scene only decides whether there is a name at all; its triggers are not consulted.
    std::string triggerName(const char* name) override { return scene ? modelTriggerName(name) : std::string(); }
    TriggerStatic* addTrigger(const KvPose_Trigger& pose) override
    {
        return scene ? scene->triggers().addTrigger(pose) : nullptr;
    }
    TriggerStatic* createModelTrigger(const KvPose_Model& pose) override
    {
        return scene ? scene->triggers().addModelTrigger(pose) : nullptr;
    }
    bool deleteTrigger(Trigger& trigger) override
    {
        Scene* owner = sceneOf(trigger);
        return owner && owner->triggers().deleteTrigger(&trigger);
    }
    Model* findModel(const char* name, bool report) override
    {
        Model* model = scene ? scene->findModel(name) : nullptr;
        // Having no current scene counts as a miss too, and is logged the same way when a report
        // is wanted.
        if (!model && report)
            logger().error("Can't find game object with name [%s]", name);
        return model;
    }
    Model* createModel(const char* data, const char* name, const PoseMatrix& placement, int32_t createFlags,
                       int32_t requestedLink) override
    {
        // Noted before the attempt, so a creation that gives null also leaves an entry. Nested
        // locks count as held: depth 2 records true, depth 0 false.
        madeUnderLock.push_back(lockDepth > 0);
        // The flags shrink to a yes or no here: 1 and 4 both pass true.
        return scene ? scene->createModel(data, name, placement, createFlags != 0, requestedLink) : nullptr;
    }
    bool deleteModel(Model& model) override
    {
        Scene* owner = sceneOf(model);
        return owner && owner->deleteModel(&model);
    }
    // As the game does: the physics model the model is bound to.
    void teleportPhysics(Model& model) override
    {
        if (model.physicsModel)
            model.physicsModel->markTeleported();
    }
    void scalePhysics(Model& model, const Vector3& scale) override
    {
        if (model.physicsModel)
            model.physicsModel->setScale(scale);
    }
    void followTrajectory(Model& model, const std::string& poseName) override
    {
        if (model.controller)
            (void)model.controller->go2trajectory(poseName, true);
    }
    Particle* findParticle(const char* name, bool report) override
    {
        Particle* particle = scene ? scene->findParticle(name) : nullptr;
        if (!particle && report)
            logger().error("Can't find particle with name [%s]", name);
        return particle;
    }
    Particle* createParticle(const char* data, const char* name, const PoseMatrix& placement) override
    {
        // The host call carries no value for the third argument, so every particle gets 1.0f.
        return scene ? scene->createParticle(data, name, 1.0f, placement) : nullptr;
    }
    void deleteParticle(Particle& particle) override
    {
        if (Scene* owner = sceneOf(particle))
            (void)owner->deleteParticle(&particle);
    }
    Light* findLight(const char* name, bool report) override
    {
        // Shares the quiet lookup with findSceneLight and adds only the report.
        Light* light = findSceneLight(name);
        if (!light && report)
            logger().error("Can't find game light with name [%s]", name);
        return light;
    }
    Light* findSceneLight(const char* name) override { return scene ? scene->findLight(name) : nullptr; }
    Light* addLight(const char* data, const char* name, const PoseMatrix& placement) override
    {
        return scene ? scene->addLight(data, name, &placement) : nullptr;
    }
    void deleteLight(Light& light) override
    {
        if (Scene* owner = sceneOf(light))
            (void)owner->deleteLight(&light);
    }
    const NpcCandidate* chooseNpcCandidate(const char* group, const PoseMatrix&) override
    {
        drawnGroups.emplace_back(group);
        if (candidates.empty())
            return nullptr;
        // The draw was recorded above, so the size is at least 1 and the subtraction cannot wrap;
        // the early return keeps the divisor from being zero. With two candidates, draws one, two
        // and three give entries 0, 1 and 0.
        const size_t next = (drawnGroups.size() - 1) % candidates.size();
        // Points into the vector, so adding to or clearing `candidates` can leave an earlier
        // result dangling.
        return &candidates[next];
    }
    void applyQuestRecords(const std::string& poseName, GameObject&) override { questRecords.push_back(poseName); }
    CurrentTime currentTime() override { return CurrentTime(); }
    void lockEngine() override
    {
        ++locks;
        ++lockDepth;
    }
    void unlockEngine() override { --lockDepth; }

private:
    Scene* sceneOf(const GameObject& object)
    {
        const int32_t link = object.sceneIndex();
        // Link 0 means no scene. A link is looked up only while the repository still holds it
        // alive, so an object whose scene is gone gives null and its deletion does nothing.
        return link != 0 && objects_.alive(link) ? objects_.scene(link) : nullptr;
    }

    ObjectRepository& objects_;
};

} // namespace kv::test
