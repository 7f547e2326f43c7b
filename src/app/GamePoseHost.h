// The game's side of the waypoint poses that stand for live objects: the
// scene commands on the current scene, the engine lock, and the clocks. It
// installs itself for the whole process while it lives. Random characters
// are drawn by no chooser yet: every group offers none.
#pragma once

#include "scene/pose/PoseInstanceHost.h"

namespace kv {

class GameCommands;
class GameNpcRandomizer;
class GameQuestHost;
class ObjectRepository;
class QuestLogic;
class Scene;
class SoundCore;
class TimeCore;

class GamePoseHost final : public PoseInstanceHost {
public:
    GamePoseHost(GameCommands& commands, ObjectRepository& objects, SoundCore& sound, TimeCore& clocks);
    ~GamePoseHost();
    GamePoseHost(const GamePoseHost&) = delete;
    GamePoseHost& operator=(const GamePoseHost&) = delete;

    // What draws the random characters; none draws none.
    void setRandomizer(GameNpcRandomizer* npcs) { npcs_ = npcs; }
    // Placed models get the current quest's records through these.
    void setQuests(QuestLogic* quests, GameQuestHost* host)
    {
        quests_ = quests;
        questHost_ = host;
    }

    GameObjectLink findObject(const std::string& name) override;
    Trigger* findTrigger(const char* name) override;
    std::string triggerName(const char* name) override;
    TriggerStatic* addTrigger(const KvPose_Trigger& pose) override;
    TriggerStatic* createModelTrigger(const KvPose_Model& pose) override;
    bool deleteTrigger(Trigger& trigger) override;
    Model* findModel(const char* name, bool report) override;
    Model* createModel(const char* data, const char* name, const PoseMatrix& placement, int32_t createFlags,
                       int32_t requestedLink) override;
    bool deleteModel(Model& model) override;
    void teleportPhysics(Model& model) override;
    void scalePhysics(Model& model, const Vector3& scale) override;
    void followTrajectory(Model& model, const std::string& poseName) override;
    Particle* findParticle(const char* name, bool report) override;
    Particle* createParticle(const char* data, const char* name, const PoseMatrix& placement) override;
    void deleteParticle(Particle& particle) override;
    Light* findLight(const char* name, bool report) override;
    Light* findSceneLight(const char* name) override;
    Light* addLight(const char* data, const char* name, const PoseMatrix& placement) override;
    void deleteLight(Light& light) override;
    const NpcCandidate* chooseNpcCandidate(const char* group, const PoseMatrix& pose) override;
    void applyQuestRecords(const std::string& poseName, GameObject& object) override;
    CurrentTime currentTime() override;
    void lockEngine() override;
    void unlockEngine() override;

private:
    // The scene that owns an object; null when its link does not resolve.
    Scene* sceneOf(const GameObject& object);

    GameCommands& commands_;
    ObjectRepository& objects_;
    SoundCore& sound_;
    TimeCore& clocks_;
    GameNpcRandomizer* npcs_ = nullptr;
    QuestLogic* quests_ = nullptr;
    GameQuestHost* questHost_ = nullptr;
};

} // namespace kv
