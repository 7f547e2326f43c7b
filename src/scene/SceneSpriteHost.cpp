/*
 * Answers a sprite's requests from the scene, renderer and host passed in at construction, none of
 * which it owns; without a renderer it gives null, without a camera or host NO_CAMERA.
 */
#include "scene/SceneSpriteHost.h"

#include "render/frame/RenderCore.h"
#include "render/pass/RenderCamera.h"
#include "scene/Scene.h"
#include "scene/SceneHost.h"

namespace kv {

RenderQueue* SceneSpriteHost::spriteQueue()
{
    return render_ ? &render_->queue() : nullptr;
}

TextureManager* SceneSpriteHost::spriteTextures()
{
    return render_ ? &render_->textures() : nullptr;
}

int32_t SceneSpriteHost::cameraKind() const
{
    const RenderCamera* camera = scene_.currentCamera();
    return camera ? camera->kind : NO_CAMERA;
}

int32_t SceneSpriteHost::modeCameraKind() const
{
    return host_ ? host_->worldCameraKind() : NO_CAMERA;
}

} // namespace kv
