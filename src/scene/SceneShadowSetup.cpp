// The scene's side of its shadows: its lights as objects, the models that
// cast and receive, and the drawn models they go with.
#include "scene/Scene.h"

#include "core/time/CurrentTime.h"
#include "model/Model.h"
#include "model/ModelContext.h"
#include "render/pass/shadow/SceneShadows.h"
#include "scene/Light.h"
#include "scene/ObjectRepository.h"
#include "scene/SceneShadowWorld.h"

#include <algorithm>

namespace kv {

namespace {

// The debug scene's light: its one point light, as an object.
constexpr const char* SCENE_LIGHT = "light";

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

void Scene::setupShadows()
{
    // Only a game with the water shows where the cube's shadow falls.
    const auto water = std::find_if(renderModels_.begin(), renderModels_.end(),
        [](const std::unique_ptr<ModelContext>& model) { return model->chunk() == SEA_CHUNK; });
    if (water == renderModels_.end())
        return;
    if (!findLight(SCENE_LIGHT))
        (void)addLight(SCENE_LIGHT, SCENE_LIGHT);
    Model* sea = findModel(SEA_CHUNK);
    if (!sea)
        sea = createModel(SEA_CHUNK, SEA_CHUNK, PoseMatrix::identity());
    // A loaded scene has its shadows' registrations back from its record.
    if (sea && std::find(shadows_->receivers().begin(), shadows_->receivers().end(), linkOf(*sea))
            == shadows_->receivers().end())
        setShadowReceiver(*sea, true);
    Model* cube = findModel(CUBE_CHUNK);
    if (cube && !shadows_->findCaster(linkOf(*cube)))
        setShadowCaster(*cube, true);
    for (const auto& model : renderModels_)
        connectModel(*model, model->chunk());
}

void Scene::updateShadows(const CurrentTime& time)
{
    // The scene's every light reaches every model.
    std::vector<GameObjectLink> lights;
    for (int32_t i = 0; i < lightCount(); ++i)
        if (const Light* light = lightAt(i))
            lights.push_back(linkOf(*light));
    for (int32_t i = 0; i < modelCount(); ++i)
        if (Model* model = modelAt(i))
            model->setElementLights(lights);
    shadows_->update(time);
}

void Scene::connectModel(ModelContext& context, const std::string& chunk)
{
    Model* model = findModel(chunk);
    if (!model)
        return;
    model->context = &context;
    context.setShadowReceiver(shadows_.get(), model);
}

} // namespace kv
