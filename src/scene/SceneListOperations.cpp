// The scene's lists of models, sprites, particle effects and lights: each
// object is made in the object repository, which owns it, and the scene
// keeps its link. Making one refuses a duplicate name, an object without a
// slot and one that cannot take its placement, and leaves no entry behind;
// deleting one moves the list's last entry into the freed place.
#include "scene/Scene.h"

#include "core/log/Logger.h"
#include "model/Model.h"
#include "model/ChunkModelContext.h"
#include "model/data/KvModelElement.h"
#include "render/pass/shadow/SceneShadows.h"
#include "scene/Light.h"
#include "scene/kinds/LightDataManager.h"
#include "scene/ObjectRepository.h"
#include "scene/Particle.h"
#include "core/resource/ResourceEntry.h"
#include "core/resource/ResourceManagerCore.h"
#include "render/frame/RenderCore.h"
#include "scene/SceneHost.h"
#include "scene/SceneModelHost.h"
#include "scene/SceneParticleHost.h"
#include "scene/SceneSpriteHost.h"
#include "scene/Sprite.h"

#include <algorithm>
#include <cmath>

namespace kv {

namespace {

constexpr const char* CRITICAL_SCENE_ERROR =
    "---------------------- CRITICAL SCENE ERROR --------------------------------";
// The light a scene's data names "light": the point light the renderer
// draws the scene with, as an object.
constexpr const char* DEBUG_SCENE_LIGHT = "light";
// The bounds of the stand-in models made of the cube and sea mesh chunks
// (a scene's data places them; a scene without data has no models).
constexpr float DEBUG_CUBE_HALF = 0.7f;
constexpr float DEBUG_CUBE_ACTION_RANGE = 30.0f;
constexpr Vector3 DEBUG_SEA_LOW{-3.0f, -1.2f, -1.0f};
constexpr Vector3 DEBUG_SEA_HIGH{3.0f, -1.2f, 5.0f};

bool finiteVector(const Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// A placement an object can take: every number finite.
bool usablePlacement(const PoseMatrix& pose)
{
    return finiteVector(pose.origin) && finiteVector(pose.rotation.row[0]) && finiteVector(pose.rotation.row[1]) &&
        finiteVector(pose.rotation.row[2]);
}

} // namespace

bool Scene::removeEntry(SceneObjectList& list, const GameObject* object)
{
    // The entry of a live object is the one with its link: it holds the slot.
    const int32_t position = object->selfLink() != 0 ? list.find(GameObjectLink(object->selfLink())) : -1;
    if (position < 0)
        return false;
    list.removeAt(position);
    return true;
}

bool Scene::nameTaken(const SceneObjectList& list, int32_t kind, const std::string& name) const
{
    for (const GameObjectLink link : list.links()) {
        if (!repository_ || !repository_->alive(link.index()))
            continue;
        if (const GameObject* object = resolveKind(link, kind); object && object->name() == name)
            return true;
    }
    return false;
}

GameObject* Scene::resolveKind(GameObjectLink link, int32_t kind) const
{
    GameObject* object = link.objectIn(repository_);
    return object && object->type() == kind ? object : nullptr;
}

void Scene::reportProgress(int32_t stage, float fraction) const
{
    if (host_)
        host_->reportProgress(stage, fraction);
}

Model* Scene::modelAt(int32_t index) const
{
    return resolveAs<Model>(lists_.models.at(index), OBJECT_MODEL);
}

Sprite* Scene::spriteAt(int32_t index) const
{
    return resolveAs<Sprite>(lists_.sprites.at(index), OBJECT_SPRITE);
}

Particle* Scene::particleAt(int32_t index) const
{
    return resolveAs<Particle>(lists_.particles.at(index), OBJECT_PARTICLE);
}

Light* Scene::lightAt(int32_t index) const
{
    return resolveAs<Light>(lists_.lights.at(index), OBJECT_LIGHT);
}

namespace {

// The first entry from *index on whose object has the name; -1 when none.
template <class Resolve>
GameObject* findNamedEntry(const std::vector<GameObjectLink>& links, const char* name, int32_t* index,
    Resolve resolve)
{
    const int32_t count = static_cast<int32_t>(links.size());
    for (int32_t i = index ? std::max(*index, 0) : 0; name && i < count; ++i) {
        GameObject* object = resolve(links[static_cast<size_t>(i)]);
        if (object && object->name() == name) {
            if (index)
                *index = i;
            return object;
        }
    }
    if (index)
        *index = -1;
    return nullptr;
}

} // namespace

Model* Scene::findModel(const char* name, int32_t* index)
{
    return static_cast<Model*>(findNamedEntry(lists_.models.links(), name, index,
        [this](GameObjectLink link) { return resolveKind(link, OBJECT_MODEL); }));
}

Sprite* Scene::findSprite(const char* name, int32_t* index)
{
    return static_cast<Sprite*>(findNamedEntry(lists_.sprites.links(), name, index,
        [this](GameObjectLink link) { return resolveKind(link, OBJECT_SPRITE); }));
}

Particle* Scene::findParticle(const char* name, int32_t* index)
{
    return static_cast<Particle*>(findNamedEntry(lists_.particles.links(), name, index,
        [this](GameObjectLink link) { return resolveKind(link, OBJECT_PARTICLE); }));
}

GameObject* Scene::findGrid(const char* name, int32_t* index)
{
    return findNamedEntry(kept_.grids, name, index,
        [this](GameObjectLink link) { return resolveKind(link, OBJECT_GRID); });
}

Light* Scene::findLight(const std::string& name)
{
    for (const GameObjectLink link : lists_.lights.links())
        if (Light* light = resolveAs<Light>(link, OBJECT_LIGHT); light && light->name() == name)
            return light;
    return nullptr;
}

void Scene::applyDebugModelData(Model& model, const std::string& data) const
{
    // Debug models without model files: the game's built-in meshes stand in
    // for them, so the scene gives their bones, elements, bounds and shadow
    // marks. Their
    // records are saved as any model's; the elements read back keep these
    // names because the scene gives them again before reading.
    if (isDebugModelData(data))
        model.markStandInData();
    if (data == CUBE_CHUNK) {
        model.addBone("top", PoseMatrix::translation(Vector3{0.0f, 0.5f, 0.0f}));
        // The cube's one action spot is the cube, offered from the start and
        // from as far as the debug views place their cameras.
        model.addAction("look", Vector3{DEBUG_CUBE_HALF, DEBUG_CUBE_HALF, DEBUG_CUBE_HALF});
        model.actionItems.setEnabled("look", true);
        model.actionItems[0].ranges.maxRange3D = DEBUG_CUBE_ACTION_RANGE;
        model.addElement("body", KvModelElement::FLAG_CASTS_SHADOWS);
        model.setBounds(Vector3{-DEBUG_CUBE_HALF, -DEBUG_CUBE_HALF, -DEBUG_CUBE_HALF},
            Vector3{DEBUG_CUBE_HALF, DEBUG_CUBE_HALF, DEBUG_CUBE_HALF});
        model.setShadowFlag(Model::FLAG_SHADOW_CASTER, true);
    } else if (data == "lamp") {
        // The wick, where a flame or smoke hangs.
        model.addBone("wick", PoseMatrix::translation(Vector3{0.0f, 0.1f, 0.0f}));
        model.addElement("glass");
        model.addElement("frame");
    } else if (data == SEA_CHUNK) {
        model.addElement("water", KvModelElement::FLAG_MODEL_RECEIVES_SHADOWS);
        model.setBounds(DEBUG_SEA_LOW, DEBUG_SEA_HIGH);
        model.setShadowFlag(Model::FLAG_SHADOW_RECEIVER, true);
    }
}

Model* Scene::createModel(const std::string& data, const std::string& name, const PoseMatrix& placement,
    uint32_t createOptions, int32_t requestedLink, const ModelProperty* settings)
{
    if (nameTaken(lists_.models, OBJECT_MODEL, name)) {
        logger().error("Object with name [%s] already exist in scene [%s]", name.c_str(), GameObject::name().c_str());
        return nullptr;
    }
    return makeModel(data, name, placement, createOptions, requestedLink, settings);
}

Model* Scene::restoreModel(const std::string& data, int32_t requestedLink)
{
    // Nameless until its record gives the instance name back: several models
    // of one data do not meet the duplicate test, and the record, not the
    // creation, brings back the elements, lights and particles as saved.
    return makeModel(data, "", PoseMatrix::identity(), 0, requestedLink);
}

Model* Scene::makeModel(const std::string& data, const std::string& name, const PoseMatrix& placement,
    uint32_t createOptions, int32_t requestedLink, const ModelProperty* settings)
{
    const std::string& scene = GameObject::name();
    // The object's own name is its data's: the objects record saves it, and a
    // restore makes the model of that data before its record gives back the
    // instance name.
    std::unique_ptr<GameObject> made = std::make_unique<Model>(data, name, PoseMatrix::identity(), selfLink());
    Model* model = static_cast<Model*>(made.get());
    const int32_t link = repository_ ? repository_->allocate(made, requestedLink) : 0;
    if (link == 0) {
        logger().error("Cannot create model instance [%s] ( model data [%s]) in scene [%s]", name.c_str(),
            data.c_str(), scene.c_str());
        return nullptr;
    }
    lists_.models.appendOnce(GameObjectLink(link));
    if (!usablePlacement(placement)) {
        logger().error("%s", CRITICAL_SCENE_ERROR);
        logger().error("Fail to initialize object [%s](model [%s]) for scene [%s]", name.c_str(), data.c_str(),
            scene.c_str());
        (void)deleteModel(model);
        return nullptr;
    }
    model->dataName = data;
    // A debug model whose data the game has as a model file is a model like
    // any other; without one it keeps the stand-in data the scene gives it,
    // and the stand-in render context draws its built-in mesh by data name.
    KvModelDefault* modelData = holdModelData(*model, data);
    if (!modelData)
        applyDebugModelData(*model, data);
    model->setSceneHost(&modelHost());
    model->attachData(modelData);
    (void)model->create(placement, createOptions, modelData);
    if (settings)
        model->applyPoseSettings(*settings);
    if (pushed()) {
        model->pushed = true;
        if (model->active())
            (void)model->push();
    }
    reportProgress(SceneHost::PROGRESS_REFRESH, 0.0f);
    return model;
}

SceneParticleHost& Scene::particleHost()
{
    if (!particleHost_)
        particleHost_ = std::make_unique<SceneParticleHost>(*this, render_, host_, repository_);
    return *particleHost_;
}

SceneSpriteHost& Scene::spriteHost()
{
    if (!spriteHost_)
        spriteHost_ = std::make_unique<SceneSpriteHost>(*this, render_, host_);
    return *spriteHost_;
}

Sprite* Scene::createSprite(const std::string& data, const std::string& name, const PoseMatrix& placement,
    int32_t requestedLink)
{
    const std::string& scene = GameObject::name();
    if (nameTaken(lists_.sprites, OBJECT_SPRITE, name)) {
        logger().error("Sprite with name [%s] already exist in scene [%s]", name.c_str(), scene.c_str());
        return nullptr;
    }
    // Without a renderer there are no sprite resources: the sprite has no
    // model and so no elements.
    ResourceEntry* entry = render_ ? render_->sprites().findOrCreate(data, true) : nullptr;
    std::unique_ptr<Sprite> created =
        render_ && !entry ? nullptr : Sprite::create(entry, true, this, name, &spriteHost());
    Sprite* sprite = created.get();
    std::unique_ptr<GameObject> made = std::move(created);
    const int32_t link = sprite && repository_ ? repository_->allocate(made, requestedLink) : 0;
    if (link == 0) {
        logger().error("Cannot create sprite instance [%s] ( model data [%s]) in scene [%s]", name.c_str(),
            data.c_str(), scene.c_str());
        return nullptr;
    }
    lists_.sprites.appendOnce(GameObjectLink(link));
    if (!usablePlacement(placement)) {
        logger().error("%s", CRITICAL_SCENE_ERROR);
        logger().error("Fail to initialize sprite [%s](source [%s]) for scene [%s]", name.c_str(), data.c_str(),
            scene.c_str());
        (void)deleteSprite(sprite);
        return nullptr;
    }
    sprite->initialize(placement);
    // A new sprite is hidden, and a hidden sprite is never pushed: it joins
    // the drawing when it is shown.
    if (pushed() && sprite->visible())
        (void)sprite->push();
    reportProgress(SceneHost::PROGRESS_REFRESH, 0.0f);
    return sprite;
}

Particle* Scene::createParticle(const std::string& data, const char* name, float scale, const PoseMatrix& placement,
    int32_t requestedLink)
{
    const std::string& scene = GameObject::name();
    if (name && nameTaken(lists_.particles, OBJECT_PARTICLE, name)) {
        logger().error("Particle with name [%s] already exist: Name can't be duplicated", name);
        return nullptr;
    }
    // Without a renderer there are no effect resources: the particle has no
    // data and stays empty.
    ResourceEntry* entry = render_ ? render_->particles().findOrCreate(data, true) : nullptr;
    std::unique_ptr<Particle> madeParticle =
        Particle::create(entry, name != nullptr, this, name ? name : std::string(), &particleHost(), data);
    std::unique_ptr<GameObject> made = std::move(madeParticle);
    Particle* particle = static_cast<Particle*>(made.get());
    const int32_t link = made && repository_ ? repository_->allocate(made, requestedLink) : 0;
    if (link == 0) {
        logger().error("Cannot create particle instance [%s] ( particle data [%s]) in scene [%s]",
            name ? name : "NULL", data.c_str(), scene.c_str());
        return nullptr;
    }
    lists_.particles.appendOnce(GameObjectLink(link));
    if (!usablePlacement(placement) || !std::isfinite(scale)) {
        logger().error("%s", CRITICAL_SCENE_ERROR);
        logger().error("Fail to initialize particle");
        (void)deleteParticle(particle);
        return nullptr;
    }
    // A particle made for a saved record is only placed: its record brings
    // its layers and its registration.
    const bool forRecord = requestedLink != 0;
    (void)particle->initialize(placement, forRecord);
    if (!forRecord)
        (void)particle->setScale(Vector3{scale, scale, scale});
    if (pushed() && particle->visible())
        (void)particle->push();
    reportProgress(SceneHost::PROGRESS_REFRESH, 0.0f);
    return particle;
}

Light* Scene::addLight(const std::string& data, const std::string& name, const PoseMatrix* placement, bool doNotPush,
    int32_t requestedLink)
{
    const std::string& scene = GameObject::name();
    if (nameTaken(lists_.lights, OBJECT_LIGHT, name)) {
        logger().error("Can't add light [%s] to scene [%s]: Name already used", name.c_str(), scene.c_str());
        return nullptr;
    }
    // The light named "light" stands where the renderer's point light is,
    // above the camera's left; any other starts at the origin.
    const PoseMatrix place = name == DEBUG_SCENE_LIGHT ? PoseMatrix::translation(light_.position) : PoseMatrix::identity();
    LightDataManager* lightData = host_ ? host_->lightData() : nullptr;
    ResourceEntry* entry = lightData ? lightData->find(data) : nullptr;
    // The light data of the scene's own lights comes with its scene data: a
    // light a saved game makes before anything read the data finds it too.
    if (!(entry && LightDataManager::lightOf(*entry)) && lightData && loadSceneData())
        entry = lightData->find(data);
    std::unique_ptr<Light> madeLight = entry && LightDataManager::lightOf(*entry)
        ? Light::create(*entry, name, selfLink(), false)
        : std::make_unique<Light>(name, place, selfLink());
    if (!madeLight) {
        logger().error("Can't add light [%s] to scene [%s]", name.c_str(), scene.c_str());
        return nullptr;
    }
    madeLight->setEnvironment(&lightEnvironment_);
    std::unique_ptr<GameObject> made = std::move(madeLight);
    Light* light = static_cast<Light*>(made.get());
    const int32_t link = repository_ && (!placement || usablePlacement(*placement))
        ? repository_->allocate(made, requestedLink)
        : 0;
    if (link == 0) {
        logger().error("Can't add light [%s] to scene [%s]", name.c_str(), scene.c_str());
        return nullptr;
    }
    light->dataName = data.substr(0, GameObject::MAX_NAME);
    lists_.lights.appendOnce(GameObjectLink(link));
    if (placement)
        light->place(*placement);
    if (pushed() && !doNotPush) {
        if (light->data())
            (void)light->push();
        light->pushed = !light->data() || (light->flags() & Light::FLAG_PUSHED) != 0;
    }
    reportProgress(SceneHost::PROGRESS_REFRESH, 0.0f);
    return light;
}

bool Scene::deleteModel(Model* model)
{
    if (GameObject::link(model) == 0)
        return false;
    if (!removeEntry(lists_.models, model))
        return logger().error("Can't find model object [%s] in scene [%s]", model->name().c_str(),
            GameObject::name().c_str());
    const GameObjectLink link(model);
    // Nothing keeps the model by pointer once it is gone.
    if ((model->flags & ModelFlag::PUSHED) != 0)
        (void)model->pop(false);
    model->pushed = false;
    (void)model->release();
    if (model->chunkContext)
        model->chunkContext->setShadowReceiver(nullptr, nullptr);
    if (shadows_->findCaster(link))
        (void)shadows_->removeCaster(link);
    if (std::find(shadows_->receivers().begin(), shadows_->receivers().end(), link) != shadows_->receivers().end())
        (void)shadows_->removeReceiver(link);
    if (mainCharacter_.index() == link.index())
        mainCharacter_ = 0;
    (void)model->releaseMorph();
    repository_->destroy(link.index());
    return true;
}

bool Scene::deleteSprite(Sprite* sprite)
{
    if (GameObject::link(sprite) == 0)
        return false;
    if (!removeEntry(lists_.sprites, sprite))
        return logger().error("Can't find model object [%s] in scene [%s]", sprite->name().c_str(),
            GameObject::name().c_str());
    if (sprite->pushed())
        (void)sprite->pop(false);
    (void)sprite->release();
    repository_->destroy(sprite->selfLink());
    return true;
}

bool Scene::deleteParticle(Particle* particle)
{
    if (GameObject::link(particle) == 0)
        return false;
    if (!removeEntry(lists_.particles, particle))
        return logger().error("Can't find particle object [%s] in scene [%s]", particle->name().c_str(),
            GameObject::name().c_str());
    (void)particle->release();
    repository_->destroy(particle->selfLink());
    return true;
}

bool Scene::deleteLight(Light* light)
{
    if (GameObject::link(light) == 0)
        return false;
    if (!removeEntry(lists_.lights, light))
        return logger().error("Can't delete light [%s] from scene [%s]: Light not found", light->name().c_str(),
            GameObject::name().c_str());
    if (light->registered())
        (void)light->pop();
    light->pushed = false;
    repository_->destroy(light->selfLink());
    // No drawn model may keep the record of a light that is gone.
    refreshModelLights();
    return true;
}

} // namespace kv
