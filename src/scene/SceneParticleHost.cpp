/*
 * Answers what particles ask of their surroundings, drawing on four sources: the renderer for
 * queue, clocks, textures and batch, the scene's host for video settings and sounds, the object
 * repository for the state flags, and the scene for camera and screen sprite. All but the scene
 * are pointers that may be null, and each method checks its own and falls back to null, false,
 * default values or doing nothing.
 */
#include "scene/SceneParticleHost.h"

#include "render/device/VideoSettings.h"
#include "render/frame/RenderCore.h"
#include "render/device/state/DeviceStateCache.h"
#include "render/resource/shader/ShaderCore.h"
#include "scene/CameraCore.h"
#include "scene/ObjectRepository.h"
#include "scene/Particle.h"
#include "scene/Scene.h"
#include "scene/SceneHost.h"
#include "scene/SceneSoundHost.h"
#include "scene/Sprite.h"

#include <algorithm>

namespace kv {

RenderQueue* SceneParticleHost::particleQueue()
{
    // The queue belongs to the renderer; the caller only borrows it.
    return render_ ? &render_->queue() : nullptr;
}

int32_t SceneParticleHost::detailLevel() const
{
    // Without a game around the scene, every detail is there.
    return host_ ? host_->videoSettings().details : VideoSettings{}.details;
}

bool SceneParticleHost::sceneCameraFlag() const
{
    // Two things may be missing, the repository and its state word; either way the flag reads as
    // off. gamePaused tests its bit in the same manner.
    const uint32_t* flags = objects_ ? objects_->stateFlags() : nullptr;
    return flags && (*flags & STATE_SCENE_CAMERA) != 0;
}

bool SceneParticleHost::gamePaused() const
{
    const uint32_t* flags = objects_ ? objects_->stateFlags() : nullptr;
    return flags && (*flags & STATE_PAUSED) != 0;
}

// On false the view is left as it was, so the caller must check the answer before using it.
bool SceneParticleHost::sceneCamera(ParticleCameraView& view) const
{
    const CameraCore* camera = scene_.currentSceneCamera();
    if (!camera)
        return false;
    view.position = camera->pose().origin;
    // The position is copied, but the frustum is a pointer to the camera's own, so the view must
    // not be kept beyond the camera's life.
    view.frustum = &camera->frustum();
    return true;
}

bool SceneParticleHost::screenSpriteShows(const Particle& particle) const
{
    const std::string screen = scene_.screenName();
    const Sprite* sprite = screen.empty() ? nullptr : scene_.findSprite(screen);
    // With no screen named, or no sprite of that name, nothing can be hidden and every particle
    // shows.
    if (!sprite)
        return true;
    const std::vector<int32_t>& hidden = sprite->hiddenParticles;
    // The particle shows unless its own link stands in the sprite's hidden list.
    return std::find(hidden.begin(), hidden.end(), particle.selfLink()) == hidden.end();
}

void SceneParticleHost::playPositionalSound(const Vector3& position, const std::string& sound)
{
    if (SceneSoundHost* sounds = host_ ? host_->sounds() : nullptr) {
        const float at[3] = {position.x, position.y, position.z};
        (void)sounds->playPositionalSound(at, sound);
    }
}

void SceneParticleHost::playEffectSound(const std::string& sound, float volume)
{
    if (SceneSoundHost* sounds = host_ ? host_->sounds() : nullptr)
        (void)sounds->playEffectSound(sound, volume);
}

CurrentTime SceneParticleHost::particleTime() const
{
    // Built from the renderer's clocks on each call; without a renderer it is a default time.
    return render_ ? CurrentTime(render_->clocks(), -1.0) : CurrentTime();
}

MaterialVideo SceneParticleHost::particleMaterialVideo() const
{
    return host_ ? MaterialVideo::of(host_->videoSettings()) : MaterialVideo{};
}

TextureManager* SceneParticleHost::particleTextures()
{
    return render_ ? &render_->textures() : nullptr;
}

DXPrimitiveBatch* SceneParticleHost::particleBatch()
{
    return render_ ? &render_->batch() : nullptr;
}

void SceneParticleHost::forgetBoundShaders()
{
    if (!render_)
        return;
    // The shader core's programs and the state cache's two shaders are cleared together, so that
    // neither still holds a shader the other has dropped.
    render_->shaders().clearPrograms();
    render_->stateCache().setVertexShader(nullptr);
    render_->stateCache().setPixelShader(nullptr);
}

} // namespace kv
