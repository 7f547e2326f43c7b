// The lights a model's data places on it: scene lights made from the light
// data "<data>.<light>", hung on the model or one of its bones, switched on
// while the model is pushed.
#include "model/Model.h"

#include "core/log/Logger.h"
#include "model/ModelSceneHost.h"
#include "model/data/KvModelDefault.h"

namespace kv {

bool Model::createLights(const PoseMatrix& pose)
{
    if (!data_)
        return logger().error("Can't create model [%s] lights: Allocate model data first", name().c_str());
    lights.assign(data_->lights.size(), GameObjectLink());
    for (size_t i = 0; i < data_->lights.size(); ++i) {
        const ModelLight* stored = data_->lights[i].get();
        if (!stored || !sceneHost_)
            continue;
        const std::string id = stored->id();
        std::string lightData = dataName + "." + id;
        const GameObjectLink light = sceneHost_->addLight(compoundName(id), lightData, *stored, pose);
        if (light == 0)
            continue;
        const std::string bone = stored->boneName();
        (void)sceneHost_->linkChild(light, *this, stored->boneOffset(), bone == dataName ? std::string() : bone);
        // The scene makes its lights on; a model's shine only while it is
        // pushed (a hidden model's lantern stays dark).
        (void)sceneHost_->setLightEnabled(light, (flags & ModelFlag::PUSHED) != 0);
        lights[i] = light;
    }
    return true;
}

bool Model::deleteLights()
{
    if (sceneHost_)
        for (const GameObjectLink light : lights)
            if (light != 0)
                (void)sceneHost_->deleteLight(light);
    lights.clear();
    return true;
}

void Model::setLightsEnabled(bool on)
{
    if (!sceneHost_)
        return;
    for (const GameObjectLink light : lights)
        if (light != 0)
            (void)sceneHost_->setLightEnabled(light, on);
}

} // namespace kv
