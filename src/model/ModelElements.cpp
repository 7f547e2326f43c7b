// The model's elements: made from its data, found by name, shown and hidden
// one by one, moved to another texture set, lit by a light set, and the
// bounds they give.
#include "model/Model.h"

#include "core/log/Logger.h"
#include "core/resource/kinds/LightSet.h"
#include "model/data/KvModelDefault.h"
#include "render/resource/material/Material.h"

#include <algorithm>
#include <cctype>

namespace kv {

namespace {

// The start of the bounds an element widens.
constexpr float MODEL_BOUNDS_START = 10000.0f;

// Cuts the copy to MAX_NAME characters and lower-cases it, so findElement takes any letter case.
// The data's names are compared as stored and match only when already lower-case.
std::string lowerElementName(const std::string& name)
{
    std::string lowered = name.substr(0, GameObject::MAX_NAME);
    // tolower is undefined for most negative values, which a plain char may hold, hence the cast
    // to unsigned char.
    for (char& c : lowered)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lowered;
}

void widenModelBounds(const Vector3& lowIn, const Vector3& highIn, Vector3& min, Vector3& max)
{
    min = {std::min(min.x, lowIn.x), std::min(min.y, lowIn.y), std::min(min.z, lowIn.z)};
    max = {std::max(max.x, highIn.x), std::max(max.y, highIn.y), std::max(max.z, highIn.z)};
}

} // namespace

// A negative expected count skips the check, and a model without data counts zero elements. The
// check precedes the clear, so a mismatch leaves the present elements as they were.
bool Model::createElements(int32_t expected)
{
    const int32_t count = data_ ? static_cast<int32_t>(data_->elements.size()) : 0;
    if (expected >= 0 && expected != count)
        return logger().error("Elements count in model [%s] is Invalid. Expected %i, but found %i", name().c_str(),
            expected, count);
    // The records are made afresh; what a push made was let go at pop.
    elements_.clear();
    elements_.reserve(static_cast<size_t>(count));
    const uint32_t set = static_cast<uint32_t>(std::clamp(textureSet_, 0, MODEL_TEXTURE_SETS - 1));
    for (int32_t i = 0; i < count; ++i) {
        ModelElement& element = elements_.emplace_back(*this, i);
        (void)element.applyTextureSet(set);
        if ((element.flags & ModelElement::FLAG_SHOWN) != 0)
            element.refreshBounds();
    }
    return true;
}

void Model::addElement(std::string name, uint32_t dataFlags)
{
    if (!standIn_) {
        standIn_ = std::make_unique<KvModelDefault>();
        data_ = standIn_.get();
    }
    auto record = std::make_unique<KvModelElement>();
    record->name = std::move(name);
    record->flags = dataFlags;
    standIn_->elements.push_back(std::move(record));
    elements_.emplace_back(*this, elementCount());
}

int32_t Model::findElement(const std::string& name) const
{
    if (!data_)
        return -1;
    const std::string wanted = lowerElementName(name);
    // Stops at the shorter of the two lists, so a found index is valid in both. Of duplicate names
    // the first wins.
    for (size_t i = 0; i < data_->elements.size() && i < elements_.size(); ++i)
        if (data_->elements[i] && data_->elements[i]->name == wanted)
            return static_cast<int32_t>(i);
    return -1;
}

// Gives true only when the visibility changed; a bad index or an element already in the wanted
// state changes nothing and gives false.
bool Model::setElementVisible(int32_t index, bool shown)
{
    if (index < 0 || index >= elementCount())
        return false;
    ModelElement& element = elements_[static_cast<size_t>(index)];
    if (((element.flags & ModelElement::FLAG_SHOWN) != 0) == shown)
        return false;
    logger().systemInfo("%s object element [%s.%s] (%s)", shown ? "Show" : "Hide", name().c_str(),
        element.name().c_str(), dataName.c_str());
    if (!shown) {
        element.flags &= ~(ModelElement::FLAG_SHOWN | ModelElement::FLAG_IN_VIEW);
    } else {
        element.flags |= ModelElement::FLAG_SHOWN;
        if (inSceneVolumes())
            element.flags |= ModelElement::FLAG_IN_VIEW;
        else
            element.flags &= ~ModelElement::FLAG_IN_VIEW;
    }
    // While the model is inactive no levels are pushed or popped, and the flags alone record the
    // change.
    if (active()) {
        if (shown) {
            // An element beyond the data's elements has no levels to push.
            if (!element.pushAllLods() && element.dataElement())
                logger().error("Can't push %i element from model [%s]", index, name().c_str());
            if ((element.flags & ModelElement::FLAG_REFLECTS) != 0)
                logger().systemInfo("Connected reflection for %s:%s (%s)", name().c_str(), element.name().c_str(),
                    dataName.c_str());
            flags |= ModelFlag::FORCE_SKINS;
            flagsEx |= ModelFlagEx::WAVES_PENDING;
        } else {
            (void)element.popAllLods(true);
        }
    }
    if (shown)
        flags |= ModelFlag::LIGHTS_PENDING | ModelFlag::RELIGHT_PENDING;
    return true;
}

// An unchanged set is applied again only while a move is pending, but the relight runs on every
// call and gives the result.
bool Model::setTextureSet(int32_t set)
{
    if (set != textureSet_ || (flags & ModelFlag::TEXTURE_SET_PENDING) != 0)
        moveToTextureSet(set);
    return relight();
}

void Model::moveToTextureSet(int32_t set)
{
    // With set 0 current, a call with -1 still differs from it, so it comes here, logs the error
    // and applies set 0 again.
    if (set < 0 || set >= MODEL_TEXTURE_SETS) {
        logger().error("Invalid texture set [%i] for model [%s]: Choice default value", set, name().c_str());
        set = 0;
    }
    textureSet_ = set;
    for (ModelElement& element : elements_)
        (void)element.applyTextureSet(static_cast<uint32_t>(set));
    flags &= ~ModelFlag::TEXTURE_SET_PENDING;
}

void Model::applyLightsetToElements(const LightSet& set)
{
    for (ModelElement& element : elements_) {
        // The element keeps the address, not a copy, so the set must stay alive while elements
        // refer to it.
        element.lightSet = &set;
        for (ModelElementLod& lod : element.lods)
            for (const std::unique_ptr<Material>& material : lod.materials)
                if (material)
                    (void)material->applyLightset(set);
    }
}

// An element that receives shadows always brings the model in; otherwise either SHADOW_RECEIVER or
// PATH_GRID keeps it out. Flags of 0 give true, 0x400000 gives false and 0x400001 gives true.
bool Model::inSceneVolumes() const
{
    return (flags & ModelFlag::ELEMENT_RECEIVER) != 0 ||
        (flags & (ModelFlag::SHADOW_RECEIVER | ModelFlag::PATH_GRID)) == 0;
}

void Model::bounds(Vector3& min, Vector3& max) const
{
    // The caller's min and max stay untouched here, so they need sensible values before the call.
    if (!inSceneVolumes())
        return;
    // The box starts inside out, so the first element within these limits replaces it on each
    // axis. A model with no elements returns it still inverted, min above max.
    min = {MODEL_BOUNDS_START, MODEL_BOUNDS_START, MODEL_BOUNDS_START};
    max = {-MODEL_BOUNDS_START, -MODEL_BOUNDS_START, -MODEL_BOUNDS_START};
    for (const ModelElement& element : elements_) {
        Vector3 low;
        Vector3 high;
        element.bounds(low, high);
        widenModelBounds(low, high, min, max);
    }
}

} // namespace kv
