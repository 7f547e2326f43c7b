/*
 * Answers each shadow query from the scene's state at the moment of the call. Nothing found is
 * kept, so a link is resolved anew every time and a destroyed object simply gives null. The
 * repository, the renderer and the light set library may each be null, and every query that needs
 * one has a fallback for that.
 */
#include "scene/SceneShadowWorld.h"

#include "core/resource/kinds/LightSetLibrary.h"
#include "model/Model.h"
#include "render/frame/RenderCore.h"
#include "render/frame/RenderHost.h"
#include "render/resource/texture/DXTextureHandler.h"
#include "render/pass/target/RenderTextures.h"
#include "render/resource/texture/TextureRef.h"
#include "scene/Light.h"
#include "scene/ObjectRepository.h"
#include "scene/Scene.h"
#include "scene/CameraCore.h"

namespace kv {

namespace {

// The object of a live link; none (without a message: saved records may
// name objects that are gone) otherwise.
GameObject* objectOf(ObjectRepository* repository, GameObjectLink link)
{
    // Index 0 stands for no object, and alive() is asked before object() so that the index of a
    // destroyed object is not looked up.
    const auto index = static_cast<int32_t>(link & LINK_INDEX_MASK);
    if (!repository || index == 0 || !repository->alive(index))
        return nullptr;
    return repository->object(index);
}

} // namespace

const std::string& SceneShadowWorld::sceneName() const
{
    return scene_.name();
}

ShadowModel* SceneShadowWorld::shadowModel(GameObjectLink link)
{
    GameObject* object = objectOf(repository_, link);
    // The kind is tested before the cast, so a link to a light gives null here.
    return object && object->type() == OBJECT_MODEL ? dynamic_cast<Model*>(object) : nullptr;
}

const ShadowLight* SceneShadowWorld::shadowLight(GameObjectLink link)
{
    GameObject* object = objectOf(repository_, link);
    return object && object->type() == OBJECT_LIGHT ? dynamic_cast<Light*>(object) : nullptr;
}

bool SceneShadowWorld::cameraPosition(Vector3& out) const
{
    // The scene's own camera: the shadows are refreshed in the scene's
    // update, outside any frame.
    const CameraCore* camera = scene_.currentSceneCamera();
    // On false, `out` keeps the caller's value.
    if (!camera)
        return false;
    out = camera->pose().origin;
    return true;
}

int32_t SceneShadowWorld::gameCameraMode() const
{
    return render_ ? render_->host().renderCameraMode() : RENDER_CAMERA_MODE_3D;
}

GameObjectLink SceneShadowWorld::mainCharacterLink() const
{
    const Model* main = scene_.mainCharacter();
    return GameObjectLink::fromObject(main);
}

float SceneShadowWorld::lightSetSoftShadow(const std::string& lightSet)
{
    // A named light set's own value wins; an empty name or a failed request falls through to the
    // renderer's blur offset, then to the default settings.
    const LightSet* set = lightSets_ && !lightSet.empty() ? lightSets_->request(lightSet, true) : nullptr;
    if (set)
        return set->shadowSoft;
    return render_ ? render_->shadowSettings().shadow_blur_offset : ShadowSettings {}.shadow_blur_offset;
}

bool SceneShadowWorld::shadowTargetReady() const
{
    if (!render_)
        return false;
    // The target can exist without a handler, or the handler without a texture; both must be
    // there.
    const DXTextureHandler* handler = render_->renderTextures()[RenderTextures::SHADOW1].currentHandler();
    return handler && handler->texture();
}

} // namespace kv
