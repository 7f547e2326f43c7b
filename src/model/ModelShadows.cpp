// The model as the scene's shadows see it: its flags, bones, bounds and
// lights, and its elements drawn into the shadow target or darkened by a
// caster's shadow.
#include "model/Model.h"

#include "model/ModelSceneHost.h"
#include "model/data/KvModelDefault.h"
#include "render/pass/shadow/ShadowItem.h"

#include <algorithm>

namespace kv {

namespace {

// The bits of the flag word that the shadows and the scene read as kept; the
// in-view bits they read follow from the model's being drawn.
constexpr uint32_t SHADOW_KEPT_BITS = ModelFlag::SHADOW_CASTER | ModelFlag::SHADOW_RECEIVER |
    ModelFlag::MAIN_CHARACTER | ModelFlag::ROOT_SKELETON | ModelFlag::FORCE_SKINS | ModelFlag::LOOK_TARGET |
    ModelFlag::SCENE_DATA | ModelFlag::DELETE_REQUEST;

} // namespace

uint32_t Model::shadowFlags() const
{
    uint32_t bits = flags & SHADOW_KEPT_BITS;
    if (inView())
        bits |= FLAG_LIT | FLAG_IN_VIEW;
    return bits;
}

void Model::setShadowFlag(uint32_t flag, bool on)
{
    const uint32_t mask = flag & (FLAG_SHADOW_CASTER | FLAG_SHADOW_RECEIVER);
    flags = on ? flags | mask : flags & ~mask;
}

void Model::setSceneFlag(uint32_t flag, bool on)
{
    const uint32_t mask =
        flag & (FLAG_ROOT_SKELETON | FLAG_DEVICE_REFRESH | FLAG_LOOK_TARGET | FLAG_SCENE_DATA | FLAG_DELETE_REQUEST);
    flags = on ? flags | mask : flags & ~mask;
}

void Model::headPose(PoseMatrix& out) const
{
    const int32_t head = findBone("bip01 head");
    if (head < 0 || !getBoneWorldPose(out, head))
        (void)getWorldPose(out);
}

void Model::setBounds(const Vector3& min, const Vector3& max)
{
    hasBounds_ = true;
    boundsMin_ = min;
    boundsMax_ = max;
}

bool Model::anyElementVisible() const
{
    return std::any_of(elements_.begin(), elements_.end(),
        [](const ModelElement& element) { return (element.flags & ModelElement::FLAG_SHOWN) != 0; });
}

void Model::setupShadowReceiver()
{
    bool whole = instanceName_.starts_with("shadow_");
    bool receiver = false;
    if (!whole && data_) {
        for (size_t i = 0; i < data_->elements.size(); ++i) {
            const KvModelElement* record = data_->elements[i].get();
            if (!record)
                continue;
            if ((record->flags & KvModelElement::FLAG_MODEL_RECEIVES_SHADOWS) != 0)
                whole = true;
            if ((record->flags & KvModelElement::FLAG_RECEIVES_SHADOWS) != 0) {
                receiver = true;
                flags |= ModelFlag::ELEMENT_RECEIVER;
                if (i < elements_.size())
                    elements_[i].flags |= ModelElement::FLAG_SHADOW_RECEIVER;
            }
        }
    }
    if (whole)
        for (ModelElement& element : elements_)
            element.flags |= ModelElement::FLAG_SHADOW_RECEIVER;
    setShadowReceiver(whole || receiver);
}

void Model::setupShadowCaster()
{
    // A "body" bone makes a caster at once; "bip01" one already counted as
    // such.
    bool caster = (flags & ModelFlag::SHADOW_CASTER) != 0 || findBone("bip01") >= 0;
    if (!caster && findBone("body") >= 0) {
        setShadowCaster(true);
        return;
    }
    if (!caster && data_) {
        for (const std::unique_ptr<KvModelElement>& record : data_->elements)
            if (record &&
                ((record->flags & KvModelElement::FLAG_CASTS_SHADOWS) != 0 || record->name.starts_with("castshadow_")))
                caster = true;
    }
    setShadowCaster(caster);
}

bool Model::shadowBone(const char* name, PoseMatrix& pose, float& heightOffset) const
{
    const int32_t bone = findBone(name);
    if (bone < 0 || !getBoneWorldPose(pose, bone))
        return false;
    heightOffset = 0.0f;
    for (const BoneHeight& height : boneHeights_)
        if (height.bone == name)
            heightOffset = height.offset;
    return true;
}

bool Model::visibleBounds(const PoseMatrix& frame, Vector3& min, Vector3& max) const
{
    if (standInData_)
        return standInVisibleBounds(frame, min, max);
    if (!active())
        return false;
    min = {10000.0f, 10000.0f, 10000.0f};
    max = {-10000.0f, -10000.0f, -10000.0f};
    // The parts' boxes stand in the model's space: placed in the world
    // first, then carried into the frame.
    PoseMatrix place;
    scaledPose(place);
    place.multiply(frame);
    bool any = false;
    for (const ModelElement& element : elements_) {
        if ((element.flags & ModelElement::FLAG_SHOWN) == 0)
            continue;
        Vector3 low;
        Vector3 high;
        element.partBounds(std::clamp(element.currentLod, 0, LOD_COUNT - 1), place, low, high);
        min = {std::min(min.x, low.x), std::min(min.y, low.y), std::min(min.z, low.z)};
        max = {std::max(max.x, high.x), std::max(max.y, high.y), std::max(max.z, high.z)};
        any = true;
    }
    return any;
}

bool Model::standInVisibleBounds(const PoseMatrix& frame, Vector3& min, Vector3& max) const
{
    // The debug models have no meshes: the bounds the scene gave them stand
    // in for their elements' boxes.
    if (!hasBounds_ || !anyElementVisible())
        return false;
    PoseMatrix place;
    getWorldPose(place);
    place.multiply(frame);
    for (int corner = 0; corner < 8; ++corner) {
        const Vector3 local {(corner & 1) ? boundsMax_.x : boundsMin_.x, (corner & 2) ? boundsMax_.y : boundsMin_.y,
            (corner & 4) ? boundsMax_.z : boundsMin_.z};
        const Vector3 p = place.transformPoint(local);
        if (corner == 0) {
            min = p;
            max = p;
            continue;
        }
        for (int axis = 0; axis < 3; ++axis) {
            min[axis] = std::min(min[axis], p[axis]);
            max[axis] = std::max(max[axis], p[axis]);
        }
    }
    return true;
}

Vector3 Model::dataSize() const
{
    return hasBounds_ ? boundsMax_ - boundsMin_ : Vector3 {1.0f, 1.0f, 1.0f};
}

void Model::collectElementLinks(std::vector<GameObjectLink>& out) const
{
    if (standInData_) {
        // The debug models' lights are given by the scene as a whole.
        if (!anyElementVisible())
            return;
        for (const GameObjectLink light : elementLights_)
            if (std::find(out.begin(), out.end(), light) == out.end())
                out.push_back(light);
        return;
    }
    if ((flags & ModelFlag::POTENTIALLY_VISIBLE) == 0 || !active() || !sceneHost_)
        return;
    const auto add = [&](GameObjectLink light) {
        if (std::find(out.begin(), out.end(), light) == out.end() && sceneHost_->isShadowLight(light))
            out.push_back(light);
    };
    bool shown = false;
    for (const ModelElement& element : elements_) {
        if ((element.flags & ModelElement::FLAG_SHOWN) == 0)
            continue;
        shown = true;
        for (const GameObjectLink light : element.lights)
            add(light);
    }
    // The scene's own light for shadows belongs to no light set: the scene
    // hands it to every model.
    if (shown)
        for (const GameObjectLink light : elementLights_)
            add(light);
}

void Model::drawShadowProjection(const FrameView& view, const ShadowItem& item, const ElementLightShadow* parameters)
{
    const ShadowCaster caster = item.casterRecord(parameters);
    for (ModelElement& element : elements_)
        (void)element.drawShadowProjection(view, caster);
}

void Model::drawShadowPass(const FrameView& view, const ShadowItem& item, const ElementLightShadow* parameters)
{
    const ShadowCaster caster = item.casterRecord(parameters);
    for (ModelElement& element : elements_)
        (void)element.drawShadowPass(view, caster);
}

} // namespace kv
