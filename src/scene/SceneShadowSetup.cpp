// The scene's side of its shadows: its lights as objects, the models that
// cast and receive, and the drawn models they go with.
#include "scene/Scene.h"

#include "core/time/CurrentTime.h"
#include "model/Model.h"
#include "render/pass/shadow/SceneShadows.h"
#include "scene/Light.h"
#include "scene/ObjectRepository.h"
#include "scene/SceneShadowWorld.h"

#include <algorithm>

namespace kv {

namespace {

GameObjectLink linkOf(const GameObject& object)
{
    return static_cast<GameObjectLink>(object.selfLink());
}

} // namespace

void Scene::setLightSets(LightSetLibrary* lightSets)
{
    lightSetLibrary_ = lightSets;
    lightSets_.setLibrary(lightSets);
    shadowWorld_->setLightSets(lightSets);
}

void Scene::setShadowCaster(Model& model, bool on)
{
    model.setShadowFlag(Model::FLAG_SHADOW_CASTER, on);
    if (on)
        (void)shadows_->addCaster(linkOf(model));
    else
        (void)shadows_->removeCaster(linkOf(model));
}

void Scene::setShadowReceiver(Model& model, bool on)
{
    model.setShadowFlag(Model::FLAG_SHADOW_RECEIVER, on);
    if (on)
        (void)shadows_->addReceiver(linkOf(model));
    else
        (void)shadows_->removeReceiver(linkOf(model));
}

void Scene::updateShadows(const CurrentTime& time)
{
    // The debug models have no light links of their own: every light of the
    // scene reaches them. A model of a model file finds its lights through
    // its light set and their reach; the scene hands it only its own light
    // for shadows, which belongs to no light set. A lamp of the light data
    // that casts shadows must not throw a model's shadow through walls.
    std::vector<GameObjectLink> lights;
    std::vector<GameObjectLink> ownLights;
    for (int32_t i = 0; i < lightCount(); ++i) {
        if (const Light* light = lightAt(i)) {
            lights.push_back(linkOf(*light));
            if (!light->data())
                ownLights.push_back(linkOf(*light));
        }
    }
    for (int32_t i = 0; i < modelCount(); ++i)
        if (Model* model = modelAt(i))
            model->setElementLights(model->resourceEntry() ? ownLights : lights);
    shadows_->update(time);
}

} // namespace kv
