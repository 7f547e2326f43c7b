// Choosing the light set that lights a model and handing it to its elements
// and its lights: the model's own light-set name for the sky's time of day,
// a parent model's, or the light set of the scene where the model stands;
// and the scene's lights of that set that reach each lit element.
#include "model/Model.h"

#include "core/log/Logger.h"
#include "core/resource/kinds/LightSet.h"
#include "model/ModelSceneHost.h"
#include "model/ModelSettings.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace kv {

namespace {

// The bones a character's light is measured at, the first found taken.
constexpr std::array<const char*, 2> LIGHT_CENTRE_BONES = {"bip01 pelvis", "body"};

std::string lowerLightSetName(std::string_view name)
{
    std::string lower(name.substr(0, std::min(name.size(), GameObject::MAX_NAME)));
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

} // namespace

bool Model::relight()
{
    flags &= ~ModelFlag::RELIGHT_PENDING;
    const int32_t timeOfDay = sceneHost_ ? sceneHost_->timeOfDay() : 1;
    std::string name;
    if (timeOfDay >= 0 && timeOfDay < ModelProperty::LIGHT_RULE_COUNT)
        name = lowerLightSetName(shortNameView(properties.lightRules[static_cast<size_t>(timeOfDay)]));
    const GameObject* parent = parentLink.parent.objectIn(table());
    if (parent && parent->type() == OBJECT_MODEL)
        name = static_cast<const Model*>(parent)->lightSetName();

    const LightSet* set = nullptr;
    if (name.empty()) {
        Vector3 centre;
        bool atBone = false;
        for (const char* bone : LIGHT_CENTRE_BONES) {
            PoseMatrix pose;
            float heightOffset = 0.0f;
            if (findBone(bone) >= 0) {
                atBone = shadowBone(bone, pose, heightOffset);
                centre = pose.origin;
                centre.y -= heightOffset;
                break;
            }
        }
        if (!atBone) {
            PoseMatrix pose;
            (void)getWorldPose(pose);
            centre = pose.origin;
        }
        if (sceneHost_)
            set = sceneHost_->areaLightSet(centre, modelSettings().lightAreaTestSphereRadius, timeOfDay);
        if (!set)
            return logger().error("Can't setup dynamic lightset for model [%s]", this->name().c_str());
    } else {
        set = sceneHost_ ? sceneHost_->requestLightSet(name) : nullptr;
        if (!set)
            return logger().error("Cannot find lightset with name [%s] for object [%s] (model [%s])", name.c_str(),
                this->name().c_str(), dataName.c_str());
    }
    if (set->nameView().empty()) {
        logger().systemError("Try to set model [%s] lightset to %s", this->name().c_str(), "NULL");
        return false;
    }
    applyLightset(std::string(set->nameView()));
    return applyLightset();
}

bool Model::applyLightset()
{
    if (lightSet_.empty() || !sceneHost_)
        return false;
    const LightSet* set = sceneHost_->requestLightSet(lightSet_);
    if (!set)
        return false;
    applyLightsetToElements(*set);
    for (const GameObjectLink light : lights)
        if (light != 0)
            (void)sceneHost_->setLightLightSet(light, set);
    return true;
}

bool Model::collectLights()
{
    for (ModelElement& element : elements_) {
        if ((element.flags & ModelElement::FLAG_LIT) == 0)
            continue;
        if (!sceneHost_) {
            element.lights.clear();
            continue;
        }
        (void)sceneHost_->collectLights(element.currentSlot().box, element.lightSet, element.lights);
    }
    return true;
}

} // namespace kv
