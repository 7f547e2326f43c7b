// What lights the scene's drawn models: the light set of each model's place
// and the scene's lights that reach it there.
#include "scene/Scene.h"

#include "core/resource/kinds/LightSet.h"
#include "model/Model.h"
#include "model/ChunkModelContext.h"
#include "scene/Light.h"

#include <vector>

namespace kv {

namespace {

// Drawing takes only a light that is on and shown and not black.
bool lightsModels(const Light& light)
{
    constexpr uint32_t on = Light::FLAG_ENABLED | Light::FLAG_SHOWN;
    return (light.flags() & on) == on && (light.flags() & Light::FLAG_BLACK) == 0;
}

} // namespace

void Scene::refreshModelLights()
{
    // A scene whose lights have no data lights its models as the debug
    // scene does.
    bool ownLights = false;
    for (int32_t i = 0; i < lightCount() && !ownLights; ++i)
        if (const Light* light = lightAt(i))
            ownLights = light->data() != nullptr;
    std::vector<GameObjectLink> links;
    for (int32_t i = 0; i < modelCount(); ++i) {
        Model* model = modelAt(i);
        if (!model || !model->chunkContext)
            continue;
        PoseMatrix pose;
        (void)model->getWorldPose(pose);
        const LightSet* set = modelLightSet(pose.origin, LIGHT_MODE_OF_SKY);
        if (set) {
            model->applyLightset(std::string(set->nameView()));
            model->chunkContext->applyLightset(*set);
        }
        std::vector<const ElementLight*> reaching;
        if (!ownLights) {
            reaching.push_back(&light_);
        } else {
            (void)collectModelLights(pose.origin, set, links);
            for (const GameObjectLink link : links)
                if (const Light* light = resolveAs<Light>(link, OBJECT_LIGHT); light && lightsModels(*light))
                    reaching.push_back(&light->element());
        }
        model->chunkContext->setLights(std::move(reaching));
    }
}

} // namespace kv
