// What the scripts choose per scene for its models: the lightmap texture
// sets of each weather and time of day, and the model scales of 2D screens;
// and the refresh of every model after the renderer made its device data
// again.
#include "scene/Scene.h"

#include "core/log/Logger.h"
#include "core/time/CurrentTime.h"
#include "core/variables/ScriptVariable.h"
#include "model/Model.h"
#include "scene/SceneHost.h"
#include "scene/SceneWeatherNames.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

namespace kv {

namespace {

std::string scaleModelName(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
        [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// A lightmap's texture set: the number's integer part (towards zero), held
// to the int32 range; not a number gives 0.
int32_t lightmapTextureSet(float number)
{
    if (std::isnan(number))
        return 0;
    const double low = std::numeric_limits<int32_t>::min();
    const double high = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(std::clamp(std::trunc(static_cast<double>(number)), low, high));
}

} // namespace

bool Scene::applyLightmaps()
{
    const std::string key = "lightmap.lm_" + GameObject::name() + "." + sceneTimeOfDayName(sky_.timeOfDay) + "." +
                            sceneWeatherName(sky_.weather);
    const ScriptVariable* root = globalVariables(key);
    const ScriptVariable* lightmaps = root ? root->find(key) : nullptr;
    if (!lightmaps)
        return false;
    for (int32_t i = 0; i < lightmaps->childCount(); ++i) {
        const ScriptVariable& child = *lightmaps->childAt(i);
        Model* model = findModel(child.name());
        if (!model) {
            logger().error("Lightmap update: Can't find lightmap object [%s]: object not exist <<setup.%s>>",
                child.name().c_str(), key.c_str());
            continue;
        }
        // A set outside the model's is refused by the model (logged), which
        // takes its first set.
        (void)model->setTextureSet(lightmapTextureSet(child.asNumber()));
    }
    return true;
}

void Scene::applyModelScales()
{
    const std::string key = "scale." + GameObject::name();
    const ScriptVariable* root = globalVariables(key);
    const ScriptVariable* scales = root ? root->find(key) : nullptr;
    if (!scales)
        return;
    // Scales suit the flat pictures of 2D screens; everywhere else the models
    // have their own size.
    const bool flat = host_ && host_->worldCameraMode() == CAMERA_MODE_2D;
    for (int32_t i = 0; i < scales->childCount(); ++i) {
        const ScriptVariable& child = *scales->childAt(i);
        Model* model = findModel(scaleModelName(child.name()));
        if (!model)
            continue;
        const float value = flat ? child.asNumber() : 1.0f;
        const Vector3 scale{value, value, value};
        if (model->scale() == scale)
            continue;
        model->setScale(scale);
        model->placeAt(model->ownPose(), CurrentTime{});
    }
}

void Scene::invalidateModels()
{
    for (int32_t i = 0; i < modelCount(); ++i)
        if (Model* model = modelAt(i))
            model->setSceneFlag(Model::FLAG_DEVICE_REFRESH, true);
}

} // namespace kv
