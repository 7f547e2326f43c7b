// Creating a model from its data, pushing it into the render context and
// popping it, releasing what it made, and validating it.
#include "model/Model.h"

#include "core/log/Logger.h"
#include "model/ModelSettings.h"
#include "model/data/KvModelDefault.h"
#include "model/data/KvModelElement.h"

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

void Model::createElements(const KvModelDefault& data)
{
    elements_.clear();
    for (const auto& record : data.elements) {
        Element element;
        element.name = record ? record->name : std::string {};
        elements_.push_back(std::move(element));
    }
    dataElements_ = static_cast<int32_t>(elements_.size());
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
            data_ = data;
            properties = data->property;
            createElements(*data);
        } else if (!standInData_) {
            logger().error("Can't create model [%s]: resource not found", dataName.c_str());
        }
    }
    pvsIndex = -1;
    inversePose_ = pose_.inverse();
    markPlacementDirty();
    flags |= ModelFlag::TEXTURE_SET_PENDING;
    if ((options & CREATE_CLEAR_RULES) != 0)
        properties.rules.clear();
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
    // No render context yet: the pushed mark alone says the model is in.
    flags |= ModelFlag::PUSHED;
    bool result = true;
    for (int32_t i = 0; i < static_cast<int32_t>(elements_.size()); ++i) {
        Element& element = elements_[static_cast<size_t>(i)];
        if ((element.flags & ELEMENT_VISIBLE) == 0)
            continue;
        // An element beyond the data's count has no record to make its
        // levels of detail from.
        bool ok = i < dataElements_;
        for (int32_t lod = 0; lod < LOD_COUNT && ok; ++lod)
            ok = pushLod(i, lod);
        element.flags = ok ? element.flags | ELEMENT_LODS_ALLOCATED : element.flags & ~ELEMENT_LODS_ALLOCATED;
        if (!ok)
            result = logger().error("Can't push %i element from model [%s]", i, name().c_str());
    }
    const bool crowd = firstTier || secondTier;
    if (findBone("bip01") >= 0) {
        if (!crowd)
            flags |= ModelFlag::LOOK_TARGET;
        flags |= ModelFlag::ROOT_SKELETON;
    }
    if (controllerSlot_)
        controllerSlot_->call("push");
    flags = result ? flags | ModelFlag::PUSH_COMPLETE : flags & ~ModelFlag::PUSH_COMPLETE;
    markPlacementDirty();
    flags |= ModelFlag::POTENTIALLY_VISIBLE;
    flags &= ~ModelFlag::POSE_SETTINGS_PENDING;
    flagsEx |= ModelFlagEx::WAVES_PENDING;
    return result;
}

bool Model::pop(bool)
{
    if ((flags & ModelFlag::PUSHED) == 0)
        return logger().error("Can't pop object [%s]: push first", name().c_str());
    flags &= ~(ModelFlag::PUSH_COMPLETE | ModelFlag::PUSHED);
    bool result = true;
    for (int32_t i = 0; i < static_cast<int32_t>(elements_.size()); ++i) {
        Element& element = elements_[static_cast<size_t>(i)];
        for (int32_t lod = 0; lod < LOD_COUNT; ++lod)
            if (element.lods[lod])
                result = popLod(i, lod) && result;
        element.flags &= ~ELEMENT_LODS_ALLOCATED;
    }
    flags &= ~(ModelFlag::SHADOW_CASTER | ModelFlag::SHADOW_RECEIVER);
    if (hasMorph_)
        stopVoiceMorph();
    // The channels keep their state across a pop; only their instances
    // leave the render context. Releasing them is the release's job.
    animation.popInstances();
    if (controllerSlot_)
        controllerSlot_->call("pop");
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
    for (const Element& element : elements_)
        if ((element.flags & ELEMENT_INSTANCED) != 0)
            logger().error("Can't release model [%s] element [%s]: Release static instance first", name().c_str(),
                element.name.c_str());
    for (Element& element : elements_)
        element.flags &= ~ELEMENT_VISIBLE;
    lights.clear();
    particles.clear();
    removePhysics();
    releaseController();
    releaseMorph();
    animation.release();
    return true;
}

bool Model::validate() const
{
    bool result = true;
    for (const Element& element : elements_) {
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
