// Creating a model from its data, pushing it into the render context and
// popping it, releasing what it made, and validating it.
#include "model/Model.h"

#include "core/log/Logger.h"
#include "core/resource/ResourceEntry.h"
#include "model/ModelMorph.h"
#include "model/ModelSettings.h"
#include "model/data/KvModelDefault.h"
#include "model/data/KvModelElement.h"

#include <memory>

#include <array>
#include <string_view>

namespace kv {

namespace {

constexpr std::array<std::string_view, 2> FIRST_TIER_CROWD = {"npc_", "pb_npc_"};
constexpr std::array<std::string_view, 2> SECOND_TIER_CROWD = {"npc2_", "pb_npc2_"};

bool beginsWithAny(const std::string& name, const std::array<std::string_view, 2>& prefixes)
{
    for (const std::string_view prefix : prefixes)
        if (name.starts_with(prefix))
            return true;
    return false;
}

} // namespace

void Model::attachData(KvModelDefault* data)
{
    if (!data)
        return;
    standIn_.reset();
    data_ = data;
}

bool Model::create(const PoseMatrix& placement, uint32_t options, KvModelDefault* data)
{
    if ((options & CREATE_HIDDEN) != 0)
        flags &= ~ModelFlag::VISIBLE;
    PoseMatrix normalised = pose_;
    if (!setScaledPose(placement, normalised)) {
        // A degenerate placement must not become the pose: keep the current
        // axes and scale, and take only where it puts the model.
        normalised = pose_;
        normalised.origin = placement.origin;
    }
    pose_ = normalised;
    if (!instanceName_.empty()) {
        if (data) {
            standIn_.reset();
            data_ = data;
            properties = data->property;
            (void)createElements(-1);
            (void)createParticles(pose_);
            (void)createLights(pose_);
        } else if (!standInData_) {
            logger().error("Can't create model [%s]: resource not found", dataName.c_str());
        }
    }
    inversePose_ = pose_.inverse();
    markPlacementDirty();
    registerVisibility();
    // The texture set of the properties applies even when it is the
    // model's, and its relight chooses the model's light set. Outside a
    // scene there is no light set to choose; a model made again from a save
    // is nameless until its record brings its light set back (reading marks
    // the relight pending).
    flags |= ModelFlag::TEXTURE_SET_PENDING;
    if (sceneHost_ && !instanceName_.empty())
        (void)setTextureSet(properties.textureSet);
    else
        moveToTextureSet(properties.textureSet);
    if ((options & CREATE_CLEAR_RULES) != 0)
        properties.rules.clear();
    // The items follow the data's action spots from the start.
    (void)actionItems.update(cameraHost());
    updateVisibilityAreas();
    return attachPhysics(nullptr);
}

bool Model::push()
{
    if ((flags & ModelFlag::PUSHED) != 0)
        return logger().error("Can't push object [%s] twice", name().c_str());
    const bool firstTier = beginsWithAny(instanceName_, FIRST_TIER_CROWD);
    const bool secondTier = beginsWithAny(instanceName_, SECOND_TIER_CROWD);
    if (firstTier || secondTier) {
        const int32_t details = modelSettings().details();
        if (details == 0 || (details == 1 && secondTier)) {
            logger().info("NPC optimization: Hide object [%s]", name().c_str());
            flagsEx &= ~ModelFlagEx::ENABLED;
            (void)applyVisibility();
            return true;
        }
        if (!active()) {
            logger().info("NPC optimization: Restore object [%s]", name().c_str());
            flagsEx |= ModelFlagEx::ENABLED;
        }
    }
    if (!active())
        return logger().error("Can't push invisible model: push only at visible phase");
    // The debug models' stand-in data has no resource: their own contexts
    // draw them.
    bool result = true;
    if (ResourceEntry* entry = resource_.entry())
        result = pushToContext(*entry, *this);
    // Pushed even when the render context refused it, so that the pop
    // undoes the rest.
    flags |= ModelFlag::PUSHED;
    updateVisibilityAreas();
    setupShadowReceiver();
    for (int32_t i = 0; i < elementCount(); ++i) {
        ModelElement& element = elements_[static_cast<size_t>(i)];
        if ((element.flags & ModelElement::FLAG_SHOWN) == 0)
            continue;
        // Without data (or beyond its elements) nothing is pushed, and that
        // is no failure.
        const bool ok = element.pushAllLods();
        if ((element.flags & ModelElement::FLAG_REFLECTS) != 0)
            logger().systemInfo("Connected reflection for %s:%s (%s)", name().c_str(), element.name().c_str(),
                dataName.c_str());
        if (!ok)
            result = logger().error("Can't push %i element from model [%s]", i, name().c_str());
    }
    // Bones asked for before the first frame stand where the pushed levels
    // put them.
    animation.rebind();
    setupShadowCaster();
    const bool crowd = firstTier || secondTier;
    if (findBone("bip01") >= 0) {
        if (!crowd)
            flags |= ModelFlag::LOOK_TARGET;
        flags |= ModelFlag::ROOT_SKELETON;
    }
    if (!animation.pushInstances())
        result = false;
    if (controllerSlot_)
        controllerSlot_->call("push");
    setLightsEnabled(true);
    flags = result ? flags | ModelFlag::PUSH_COMPLETE : flags & ~ModelFlag::PUSH_COMPLETE;
    markPlacementDirty();
    flags |= ModelFlag::POTENTIALLY_VISIBLE;
    if (morph_ && !morph_->push())
        result = false;
    if ((flags & ModelFlag::POSE_SETTINGS_PENDING) != 0)
        startPoseAnimations();
    flagsEx |= ModelFlagEx::WAVES_PENDING;
    return result;
}

bool Model::pop(bool flag)
{
    if ((flags & ModelFlag::PUSHED) == 0)
        return logger().error("Can't pop object [%s]: push first", name().c_str());
    flags &= ~(ModelFlag::PUSH_COMPLETE | ModelFlag::PUSHED);
    bool result = true;
    if (ResourceEntry* entry = resource_.entry(); entry && inRenderContext())
        result = popFromContext(*entry, *this);
    for (ModelElement& element : elements_)
        result = element.popAllLods(flag) && result;
    setShadowCaster(false);
    setShadowReceiver(false);
    // Stopping the voice runs its stop handler, which may give the model
    // another line or none: the morph is asked for again after it.
    if (morph_ && morph_->playing())
        result = morph_->stop() && result;
    if (morph_ && morph_->pushed())
        morph_->pop();
    // The channels keep their state across a pop; only their instances
    // leave the render context. Releasing them is the release's job.
    animation.popInstances();
    if (controllerSlot_)
        controllerSlot_->call("pop");
    setLightsEnabled(false);
    flags &= ~(ModelFlag::POTENTIALLY_VISIBLE | ModelFlag::IN_VIEW);
    flagsEx &= ~ModelFlagEx::CROWD_UNSEEN;
    return result;
}

bool Model::release()
{
    if ((flags & ModelFlag::PUSHED) != 0) {
        logger().error("Model Destructor: Object [%s] is registered: Unregister before release", name().c_str());
        (void)pop(false);
    }
    // A pop refused by a locked queue left the model listed: the context
    // must not keep a model that is going.
    if (ResourceEntry* entry = resource_.entry())
        leaveContext(*entry, *this);
    unregisterVisibility();
    releaseElementAttachments();
    (void)deleteLights();
    (void)deleteParticles();
    removePhysics();
    releaseController();
    (void)releaseMorph();
    animation.release();
    releaseElementAttachments();
    for (ModelElement& element : elements_)
        element.release();
    elements_.clear();
    // Nothing points into the resource's data any more.
    data_ = standIn_.get();
    resource_.letGo();
    return true;
}

void Model::forgetData()
{
    for (ModelElement& element : elements_)
        (void)element.popAllLods(false);
    data_ = standIn_.get();
}

void Model::releaseElementAttachments()
{
    for (ModelElement& element : elements_) {
        if ((element.flags & ModelElement::FLAG_INSTANCED) != 0)
            logger().error("Can't release model [%s] element [%s]: Release static instance first", name().c_str(),
                element.name().c_str());
        element.flags &= ~ModelElement::FLAG_SHOWN;
        element.lights.clear();
        for (ModelElementLod& lod : element.lods)
            lod.checkReleased();
        element.lightSet = nullptr;
    }
}

bool Model::validate() const
{
    bool result = true;
    for (const ModelElement& element : elements_) {
        if (element.currentLod < 0 || element.currentLod >= LOD_COUNT)
            result = logger().error("Object element lod index is invalid");
    }
    if (elements_.empty())
        result = logger().error("Fail to validate object: Object must has at least 1 element");
    if (instanceName_.empty())
        return logger().error("Fail to validate object: Object must have a name");
    return result;
}

} // namespace kv
