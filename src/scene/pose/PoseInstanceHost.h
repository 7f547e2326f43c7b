// What the poses that stand for live objects (triggers, models, particle
// effects, lights) ask of the game: the current scene's objects found, made
// and deleted, a random character drawn, the quest records applied to a new
// object, and the engine lock. Poses are made by file readers that know no
// game, so the game installs one host for the whole process while it lives;
// without one every operation finds and makes nothing, as without a current
// scene.
#pragma once

#include "core/math/PoseMatrix.h"
#include "core/math/Vector3.h"
#include "core/time/CurrentTime.h"
#include "scene/pose/PoseHelpers.h"

#include <cstdint>
#include <string>

namespace kv {

class GameObject;
class KvPose_Model;
class KvPose_Trigger;
class Light;
class Model;
class Particle;
class Trigger;
class TriggerStatic;
struct NpcCandidate;

class PoseInstanceHost : public PoseObjectFinder {
public:
    // Triggers of the current scene: by name, the name of a Model pose's
    // trigger, made from a pose, and deleted (false when the scene refuses).
    virtual Trigger* findTrigger(const char* name) = 0;
    virtual std::string triggerName(const char* name) = 0;
    virtual TriggerStatic* addTrigger(const KvPose_Trigger& pose) = 0;
    virtual TriggerStatic* createModelTrigger(const KvPose_Model& pose) = 0;
    virtual bool deleteTrigger(Trigger& trigger) = 0;

    // Models: found (a miss reported when asked), made of the data under
    // `name` at the placement, in the repository slot `requestedLink` when
    // it is above 0 (a re-drawn character keeps its predecessor's link), and
    // deleted from their scene.
    virtual Model* findModel(const char* name, bool report) = 0;
    virtual Model* createModel(const char* data, const char* name, const PoseMatrix& placement, int32_t createFlags,
                               int32_t requestedLink) = 0;
    virtual bool deleteModel(Model& model) = 0;
    // The physics model a model is bound to, when it is: flagged as moved
    // by a jump (not a walk), and given the model's scale.
    virtual void teleportPhysics(Model& model) = 0;
    virtual void scalePhysics(Model& model, const Vector3& scale) = 0;
    // The model's controller, when it has one, walks the trajectory of the
    // pose of that name.
    virtual void followTrajectory(Model& model, const std::string& poseName) = 0;

    // Particle effects: found, made, and deleted from their scene (or
    // directly when they have none).
    virtual Particle* findParticle(const char* name, bool report) = 0;
    virtual Particle* createParticle(const char* data, const char* name, const PoseMatrix& placement) = 0;
    virtual void deleteParticle(Particle& particle) = 0;

    // Lights: the game's finder (a miss reported when asked), the scene's
    // own list without a report, made, and deleted.
    virtual Light* findLight(const char* name, bool report) = 0;
    virtual Light* findSceneLight(const char* name) = 0;
    virtual Light* addLight(const char* data, const char* name, const PoseMatrix& placement) = 0;
    virtual void deleteLight(Light& light) = 0;

    // A random character of the group for a pose placed at `pose`; null
    // when the group offers none. Valid until the next draw.
    virtual const NpcCandidate* chooseNpcCandidate(const char* group, const PoseMatrix& pose) = 0;
    // The current quest's records for the pose's name applied to the new
    // object.
    virtual void applyQuestRecords(const std::string& poseName, GameObject& object) = 0;
    // The clocks a model is placed with.
    virtual CurrentTime currentTime() = 0;

    // The engine lock, which the sound thread and the renderer take to read
    // the scene's objects.
    virtual void lockEngine() = 0;
    virtual void unlockEngine() = 0;

protected:
    ~PoseInstanceHost() = default;
};

// The installed host; null while no game is running.
PoseInstanceHost* poseInstanceHost();
// Installs `host` (null uninstalls).
void setPoseInstanceHost(PoseInstanceHost* host);

// Installs a host for as long as it lives, restoring the one before.
class ScopedPoseInstanceHost {
public:
    explicit ScopedPoseInstanceHost(PoseInstanceHost& host) : previous_(poseInstanceHost())
    {
        setPoseInstanceHost(&host);
    }
    ~ScopedPoseInstanceHost() { setPoseInstanceHost(previous_); }
    ScopedPoseInstanceHost(const ScopedPoseInstanceHost&) = delete;
    ScopedPoseInstanceHost& operator=(const ScopedPoseInstanceHost&) = delete;

private:
    PoseInstanceHost* previous_;
};

} // namespace kv
