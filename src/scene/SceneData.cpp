// The scene's side of its scene data: the models and sprites the data
// places, made while the scene is set up; the registration with the data's
// entry while the scene is pushed (the entry's render context then queues
// the scene's sky); and the drawn models of a data scene, one for each model
// whose data name the game has a mesh chunk of.
#include "scene/Scene.h"

#include "core/log/Logger.h"
#include "core/resource/ResourceEntry.h"
#include "scene/kinds/SceneDataManager.h"
#include "model/Model.h"
#include "model/ChunkModelContext.h"
#include "render/device/DeviceMatrix.h"
#include "render/pass/shadow/SceneShadows.h"
#include "scene/SceneDataRegistry.h"
#include "scene/SceneHost.h"
#include "scene/Sprite.h"
#include "scene/Light.h"
#include "scene/light/SceneLights.h"
#include "scene/pose/ScenePoses.h"
#include "scene/pvs/SceneVisibilityData.h"

#include <algorithm>
#include <bit>

namespace kv {

namespace {

constexpr const char* SCENE_DATA_BANNER =
    "\r\n\r\n---------------------- CRITICAL SCENE ERROR --------------------------------\r\n\r\n";
constexpr const char* SCENE_SPRITE_BANNER =
    "---------------------- CRITICAL SCENE ERROR --------------------------------";

const char* outcome(bool created)
{
    return created ? "created" : "failed";
}

float placedFraction(size_t index, size_t count)
{
    return count > 0 ? 0.25f * static_cast<float>(index) / static_cast<float>(count) : 0.0f;
}

} // namespace

void Scene::setSceneData(ResourceEntry* entry, SceneDataRegistry* registry)
{
    sceneData_ = entry;
    registry_ = registry;
}

bool Scene::isDebugScene() const
{
    return !sceneData_ || sceneData_->slot().has(SLOT_SUBSTITUTE);
}

const KvSceneDataInstance* Scene::loadSceneData()
{
    if (isDebugScene())
        return nullptr;
    ResourceSlot& slot = sceneData_->slot();
    installScenePoseReader();
    installSceneLightReader();
    installSceneVisibilityReader();
    // A data file that failed once stays unavailable and is not read again.
    if (!slot.has(SLOT_HEADER) && !slot.loadHeader(nullptr))
        return nullptr;
    KvSceneDataInstance* data = SceneDataManager::dataOf(*sceneData_);
    // The light records become light data entries once, as soon as the
    // data is read, whoever read it; a failure is reported there and the
    // data stays usable.
    if (SceneLights* lights = data ? sceneLightsOf(*data) : nullptr)
        (void)lights->makeResources(slot.nameView(), host_ ? host_->lightData() : nullptr);
    return data;
}

bool Scene::createDataObjects(const KvSceneDataInstance& data)
{
    if (const ScenePVS* areas = sceneVisibilityOf(data)) {
        pvs_.copyFrom(*areas);
        // Cameras made before the areas arrived are sized to them now.
        for (const auto& camera : cameras_)
            camera->fitVisibility();
    }
    const bool lights = createSceneLights();
    logger().resourceInfo("Scene lights %s", outcome(lights));

    bool objects = true;
    for (size_t i = 0; i < data.models.size(); ++i) {
        objects = placeSceneModel(data.models[i], false) && objects;
        reportProgress(SceneHost::PROGRESS_SCENE, placedFraction(i, data.models.size()));
    }
    logger().resourceInfo("Scene objects %s", outcome(objects));

    bool sprites = true;
    for (const SceneSpriteRecord& record : data.sprites)
        sprites = placeSceneSprite(record, false) && sprites;
    logger().resourceInfo("Scene sprites %s", outcome(sprites));
    return lights && objects && sprites;
}

bool Scene::placeSceneModel(const SceneModelRecord& record, bool reuse)
{
    const std::string name(shortNameView(record.name));
    const std::string data(shortNameView(record.modelName));
    if (reuse) {
        if (Model* model = findModel(name.c_str(), nullptr)) {
            // The data's model stays: placed again, and no longer to go.
            model->setWorldPose(record.pose);
            model->setSceneFlag(Model::FLAG_DELETE_REQUEST, false);
            return true;
        }
    }
    // A record whose settings are all defaults leaves the model data's own.
    const bool hasSettings = record.properties != ModelProperty {};
    if (Model* model = createModel(data, name, record.pose, 0, 0, hasSettings ? &record.properties : nullptr)) {
        model->setSceneFlag(Model::FLAG_SCENE_DATA, true);
        return true;
    }
    logger().error("%s", SCENE_DATA_BANNER);
    return logger().error(" Cannot create model instance '%s' ( model data [%s]) in scene [%s]", name.c_str(),
        data.c_str(), GameObject::name().c_str());
}

bool Scene::placeSceneSprite(const SceneSpriteRecord& record, bool reuse)
{
    const std::string name(shortNameView(record.name));
    const std::string data(shortNameView(record.spriteName));
    if (reuse) {
        if (Sprite* sprite = findSprite(name.c_str(), nullptr)) {
            sprite->setPose(record.pose);
            return true;
        }
    }
    if (createSprite(data, name, record.pose))
        return true;
    logger().error("%s", SCENE_SPRITE_BANNER);
    return logger().error(" Cannot create sprite instance '%s' ( model data [%s]) in scene [%s]", name.c_str(),
        data.c_str(), GameObject::name().c_str());
}

bool Scene::registerWithData()
{
    if (!registry_ || !sceneData_)
        return true;
    return registry_->push(*sceneData_, *this);
}

bool Scene::unregisterFromData()
{
    if (!registry_ || !sceneData_ || !pushedIntoResource())
        return true;
    return registry_->pop(*sceneData_, *this);
}

bool Scene::castsAndReceivesShadows() const
{
    bool casts = false;
    bool receives = false;
    for (int32_t i = 0; i < modelCount(); ++i) {
        const Model* model = modelAt(i);
        // Only a drawn model shows a shadow or takes one: a model of a
        // model file in its resource's render context, a debug model with
        // its chunk.
        if (!model || !(model->inRenderContext() || model->chunkContext))
            continue;
        casts = casts || (model->flags & Model::FLAG_SHADOW_CASTER) != 0;
        receives = receives || (model->flags & Model::FLAG_SHADOW_RECEIVER) != 0;
    }
    return casts && receives;
}

void Scene::pushDataRenderModels()
{
    // Models of model files are drawn through their resources' render
    // contexts, which their push entered. The others (the debug models) are
    // drawn where the game has a chunk of their data name (a bad chunk is
    // logged, and so is a locked queue); the cube keeps its texture and its
    // turn.
    for (int32_t i = 0; i < modelCount(); ++i) {
        Model* model = modelAt(i);
        const bool cube = model && model->dataName == CUBE_CHUNK;
        // A cube of a model file leans towards the camera from its first
        // frame, as the stand-in does; the frames turn it from there.
        if (cube && model->resourceEntry())
            (void)model->setPose(PoseMatrix::fromMatrix4x4(std::bit_cast<Matrix4>(renderCubePlacement())));
        if (!model || model->dataName.empty() || model->resourceEntry())
            continue;
        PoseMatrix pose;
        (void)model->getWorldPose(pose);
        ChunkModelContext* context = pushModel(model->dataName.c_str(), cube ? CUBE_TEXTURE : "",
            cube ? renderCubePlacement() : toGfxMatrix(pose.toMatrix4x4()));
        if (!context)
            continue;
        model->chunkContext = context;
        context->setShadowReceiver(shadows_.get(), model);
    }
    refreshModelLights();
    // A scene where some model casts a shadow and some model receives one
    // shows where the shadows fall, from the scene's light (as the debug
    // scene shows the cube's on the water).
    if (!castsAndReceivesShadows())
        return;
    Light* light = findLight(SCENE_LIGHT_NAME);
    if (!light)
        light = addLight(SCENE_LIGHT_NAME, SCENE_LIGHT_NAME);
    if (light && !light->data())
        light->markShadowLight();
    for (int32_t i = 0; i < modelCount(); ++i) {
        Model* model = modelAt(i);
        if (!model || !model->chunkContext)
            continue;
        const GameObjectLink link = GameObjectLink::fromObject(model);
        if (model->dataName == SEA_CHUNK && std::find(shadows_->receivers().begin(), shadows_->receivers().end(), link)
                == shadows_->receivers().end())
            setShadowReceiver(*model, true);
        if (model->dataName == CUBE_CHUNK && !shadows_->findCaster(link))
            setShadowCaster(*model, true);
    }
}

} // namespace kv
