// The random background characters of a scene drawn again: each one is
// deleted and made anew in its slot while the engine lock keeps the sound
// thread and the renderer away from the scene's objects.
#include "scene/waypoint/WaypointDataInstance.h"

#include "core/log/Logger.h"
#include "model/Model.h"
#include "scene/pose/KvPoseModel.h"
#include "scene/pose/PoseInstanceHost.h"
#include "scene/waypoint/WaypointDataRef.h"

namespace kv {

namespace {

// Holds the host's engine lock for one character; no host, no lock.
class RandomNpcLock {
public:
    explicit RandomNpcLock(PoseInstanceHost* host) : host_(host)
    {
        if (host_)
            host_->lockEngine();
    }
    ~RandomNpcLock()
    {
        if (host_)
            host_->unlockEngine();
    }
    RandomNpcLock(const RandomNpcLock&) = delete;
    RandomNpcLock& operator=(const RandomNpcLock&) = delete;

private:
    PoseInstanceHost* host_;
};

// Whether the pose's live character may be drawn again now.
bool mayRedraw(const Model* model, bool includeVisible, bool all)
{
    if (!model)
        return true;
    if (!model->isActive())
        return false;
    if (all)
        return true;
    if ((model->flagsEx & Model::FLAG2_NEW_RANDOM) != 0)
        return false;
    return includeVisible || !model->inView();
}

} // namespace

void WaypointDataInstance::recreateRandomNpcs(WaypointDataRef& set, bool includeVisible, bool all)
{
    WaypointDataInstance* const data = set.data();
    if (!data)
        return;
    for (int32_t i = 0; i < data->count(); ++i) {
        KvPose& any = data->at(i);
        if (any.kind() != KVPOSE_MODEL)
            continue;
        auto& pose = static_cast<KvPose_Model&>(any);
        if (pose.modelName.empty() || pose.modelName[0] != '$')
            continue;
        GameObject* live = pose.instance.object();
        Model* old = live && live->type() == OBJECT_MODEL ? static_cast<Model*>(live) : nullptr;
        if (!mayRedraw(old, includeVisible, all))
            continue;
        const RandomNpcLock lock(poseInstanceHost());
        const bool hadModel = old != nullptr;
        Model::ActionRanges kept;
        int32_t slot = 0;
        if (hadModel) {
            kept = old->firstActionRanges();
            slot = old->selfLink();
            // The old character's place stays in the pose's current pose.
            pose.releaseInstance();
        }
        (void)pose.createInstanceAt(0, slot);
        GameObject* made = pose.instance.object();
        if (!made || made->type() != OBJECT_MODEL)
            continue;
        auto* model = static_cast<Model*>(made);
        if (hadModel)
            (void)model->setFirstActionRanges(kept);
        // Which character a pose drew, and under which link, is what a game
        // maker looks for when a crowd looks wrong.
        logger().info("Random character [%s] drawn as [%s] (object %d)", pose.name().c_str(),
                      model->dataName.c_str(), model->selfLink());
    }
}

} // namespace kv
