// The live object of a Model pose: a model, a random character drawn from a
// group, or a model trigger, made, relinked, matched, placed and released
// through the game's pose host.
#include "scene/pose/KvPoseModel.h"

#include "core/log/Logger.h"
#include "core/time/CurrentTime.h"
#include "model/Model.h"
#include "scene/npc/NpcCandidate.h"
#include "scene/pose/PoseInstanceHost.h"
#include "scene/pose/PoseStrings.h"
#include "scene/trigger/Trigger.h"
#include "scene/trigger/TriggerStatic.h"

#include <cmath>
#include <limits>

namespace kv {

namespace {

// A current pose whose X axis has (almost) no length was never placed.
bool modelPoseUnplaced(const PoseMatrix& matrix)
{
    // The squared length is compared, so an axis shorter than about 0.032 counts as unplaced;
    // zeroPose() gives 0 and a unit axis gives 1.
    const Vector3& x = matrix.rotation.row[0];
    return x.x * x.x + x.y * x.y + x.z * x.z < 0.001f;
}

// A candidate's texture number truncated toward zero; a number no set can
// have gives set 0.
int32_t candidateTextureSet(float texture)
{
    const float whole = std::trunc(texture);
    // The range is checked before the cast, because converting a float outside the int32_t range
    // is undefined. The maximum rounds up to 2147483648 as a float, so the upper test must also
    // refuse equality. 3.9 gives set 3; NaN and infinity give 0.
    if (!std::isfinite(whole) || whole < static_cast<float>(std::numeric_limits<int32_t>::min()) ||
        whole >= static_cast<float>(std::numeric_limits<int32_t>::max()))
        return 0;
    return static_cast<int32_t>(whole);
}

// A sequence text as given when it is one, else the name played on a loop.
std::string loopedSequence(const std::string& text)
{
    // Wraps whatever it is given, so "walk" becomes "[x* walk]"; applyToInstance decides
    // beforehand whether the text needs wrapping.
    return "[x* " + text + "]";
}

Model* liveModelOf(const GameObjectLink& link)
{
    GameObject* live = link.object();
    // The same link may hold a model trigger, so the type is checked before the downcast; a
    // trigger or a dead link gives null.
    return live && live->type() == OBJECT_MODEL ? static_cast<Model*>(live) : nullptr;
}

} // namespace

bool KvPose_Model::push()
{
    // A link that still resolves is kept, while one that no longer leads to an object is looked up
    // again below.
    if (modelName.empty() || instance.object())
        return true;
    PoseInstanceHost* host = poseInstanceHost();
    if (modelName[0] == '^') {
        // The trigger is searched under the name the host derives from the pose's name; the text
        // after '^' plays no part in the lookup.
        Trigger* trigger = host ? host->findTrigger(host->triggerName(name().c_str()).c_str()) : nullptr;
        instance = GameObjectLink::fromObject(trigger);
        if (instance.word() == 0)
            logger().error("Can't push WP action model trigger [%s] (trigger[%s]): Model NOT created. Waypoints "
                           "changes after this save???",
                           name().c_str(), modelName.c_str());
        return true;
    }
    instance = GameObjectLink::fromObject(host ? host->findModel(name().c_str(), false) : nullptr);
    if (instance.word() == 0 && modelName[0] != '$')
        logger().error("Can't push WP object [%s] (model [%s]): Model NOT created. Waypoints changes after this "
                       "save???",
                       name().c_str(), modelName.c_str());
    return true;
}

bool KvPose_Model::createInstanceAt(int32_t flags, int32_t requestedLink)
{
    // Refused while a live object exists, since overwriting the link would leave that object in
    // the scene with no pose holding it.
    if (instance.object()) {
        logger().error("Model [%s]>[%s] already exist", name().c_str(), modelName.c_str());
        return false;
    }
    // The link word can be nonzero though its object is gone. Clearing it here makes the early
    // returns below leave hasInstance() false.
    instance = 0u;
    // Only an unplaced model takes the pose; a place saved by releaseInstance is kept, so a model
    // made again stands where the old one stood.
    if (modelPoseUnplaced(currentPose))
        currentPose = pose;
    if (modelName.empty())
        return true;
    PoseInstanceHost* host = poseInstanceHost();
    if (modelName[0] == '^') {
        TriggerStatic* trigger = host ? host->createModelTrigger(*this) : nullptr;
        if (!trigger)
            return false;
        instance = GameObjectLink::fromObject(trigger);
        return true;
    }
    std::string data = modelName;
    const bool random = modelName[0] == '$';
    if (random) {
        // The group name is what follows '$'. The candidate is valid only until the next draw, so
        // its values are copied into the pose at once. modelName keeps the group, which is how
        // refresh later recognises a random character; only the local data name becomes the drawn
        // one.
        const NpcCandidate* candidate =
            host ? host->chooseNpcCandidate(modelName.c_str() + 1, pose) : nullptr;
        // A group that offers no character leaves the pose empty.
        if (!candidate)
            return true;
        animationName = boundedPoseText(candidate->animation);
        faceAnimationName = boundedPoseText(candidate->faceAnimation);
        textureSetValue = candidateTextureSet(candidate->texture);
        data = candidate->modelName;
    } else if (!trajectory.empty()) {
        logger().error("Trajectory support only randomized NPC: fix this for [%s]", name().c_str());
        return false;
    }
    PoseMatrix placement = currentPose;
    // Each axis row is stretched by its own size component, so a size of (2, 1, 1) doubles only
    // the X axis. This is done on a copy, because currentPose must stay unscaled: applyToInstance
    // gives the scale to the model separately.
    placement.rotation.row[0] *= size.x;
    placement.rotation.row[1] *= size.y;
    placement.rotation.row[2] *= size.z;
    // Only bit 2 of the flags is passed on: flags of 3 give 2, flags of 1 give 0.
    Model* model = host ? host->createModel(data.c_str(), name().c_str(), placement, (flags & 2) != 0 ? 2 : 0,
                                            requestedLink)
                        : nullptr;
    if (!model) {
        logger().error("Can't create model [%s] instance [%s]", modelName.c_str(), name().c_str());
        return false;
    }
    // The link must be set before applyToInstance, which finds the model through it and would
    // otherwise return without doing anything.
    instance = GameObjectLink::fromObject(model);
    if (random)
        model->flagsEx |= Model::FLAG2_NEW_RANDOM | Model::FLAG2_RANDOM;
    applyToInstance(true);
    // Quest records come after the pose's own settings, so they act on a model already named,
    // placed and animated. The host cannot be null here, as a model was made through it.
    host->applyQuestRecords(name(), *model);
    return true;
}

void KvPose_Model::releaseInstance()
{
    GameObject* live = instance.object();
    // The link is dropped before the deletion, so the pose holds no link to the old object even
    // when the host is missing or refuses.
    instance = 0u;
    if (!live)
        return;
    PoseInstanceHost* host = poseInstanceHost();
    if (live->type() == OBJECT_MODEL) {
        Model& model = static_cast<Model&>(*live);
        // A model made again stands where this one stood.
        (void)model.getWorldPose(currentPose);
        if (!host || !host->deleteModel(model))
            logger().error("Fail to release WP model object%s", name().c_str());
    } else if (live->type() == OBJECT_TRIGGER) {
        if (!host || !host->deleteTrigger(static_cast<Trigger&>(*live)))
            logger().error("Fail to release WP model trigger %s", name().c_str());
    }
}

bool KvPose_Model::refresh()
{
    // A link whose object has gone is cleared first, so that the pose counts as empty and gets a
    // new object below.
    if (instance.word() != 0 && !instance.object())
        instance = 0u;
    if (GameObject* live = instance.object()) {
        bool stays = true;
        if (live->type() == OBJECT_MODEL)
            stays = (!modelName.empty() && modelName[0] == '$') ||
                    modelName == static_cast<const Model*>(live)->dataName;
        else if (live->type() == OBJECT_TRIGGER)
            stays = !modelName.empty() && modelName[0] == '^';
        if (!stays)
            releaseInstance();
    }
    // Taken after a release, which keeps the old model's place: a model
    // made again by a refresh stands at the pose.
    currentPose = pose;
    // For a new model, createInstance has already made the full pass, and the light pass below
    // repeats the placement. For a kept model the light pass is the only one, so its animations
    // and walk go on undisturbed. An empty name or an empty group also succeeds, with nothing to
    // apply.
    if (!instance.object() && !createInstance(0))
        return false;
    applyToInstance(false);
    return true;
}

void KvPose_Model::applyToInstance(bool full)
{
    Model* model = liveModelOf(instance);
    if (!model)
        return;
    PoseInstanceHost* host = poseInstanceHost();
    // The model now found under the pose's name is handed to rename along with the new name; it
    // may be this very model or null.
    const Model* holder = host ? host->findModel(name().c_str(), false) : nullptr;
    if (!model->rename(name(), holder))
        logger().error("Can't rename model [%s] to [%s]", model->name().c_str(), name().c_str());
    if (modelPoseUnplaced(currentPose))
        currentPose = pose;
    model->setScale(size);
    // The physics model is flagged as jumped before the new placement is set, so the move is not
    // taken for a walk.
    if (host)
        host->teleportPhysics(*model);
    const CurrentTime time = host ? host->currentTime() : CurrentTime();
    model->placeAt(currentPose, time);
    (void)model->setTextureSet(textureSetValue);
    // The body takes the model's scale as its scale.
    if (host)
        host->scalePhysics(*model, size);
    if (!full)
        return;
    if (!faceAnimationName.empty()) {
        const std::string sequence =
            faceAnimationName[0] == '[' ? faceAnimationName : loopedSequence(faceAnimationName);
        // Channel 1 carries the face and channel 0 the body; each is cleared before its new
        // sequence is set, and an empty name leaves its channel as it was.
        model->animation.channels[1].clear();
        (void)model->face_sequence(sequence);
    }
    if (!animationName.empty()) {
        // A text starting with '$', or with a '[' among its first 128 characters, is already a
        // sequence. When there is no '[', find returns npos, which is far above 128, so a plain
        // name is wrapped into a loop.
        const bool asGiven =
            animationName[0] == '$' || animationName.find('[') < 128;
        const std::string sequence = asGiven ? animationName : loopedSequence(animationName);
        model->animation.channels[0].clear();
        (void)model->sequence(sequence);
    }
    if (!trajectory.empty() && host)
        host->followTrajectory(*model, name());
    (void)model->update(CurrentTime::copyWithDelta(time, 0.0), 0);
}

void KvPose_Model::keepInstance()
{
    if (instance.word() == 0)
        return;
    GameObject* live = instance.object();
    if (!live) {
        instance = 0u;
        return;
    }
    // Only models carry this request; a live model trigger is left untouched.
    if (live->type() == OBJECT_MODEL)
        static_cast<Model*>(live)->setSceneFlag(Model::FLAG_DELETE_REQUEST, false);
}

} // namespace kv
