// A scene's side of its sprites: the renderer's queue and textures, the
// contexts of the sprite resources the scene's sprites push, and the kind of
// the scene's current camera (the game mode's for a camera that follows
// it), which decides whether a screen is drawn.
#pragma once

#include "scene/sprite/SpriteContexts.h"
#include "scene/sprite/SpriteHost.h"

namespace kv {

class RenderCore;
class Scene;
class SceneHost;

class SceneSpriteHost final : public SpriteHost {
public:
    SceneSpriteHost(const Scene& scene, RenderCore* render, const SceneHost* host)
        : scene_(scene), render_(render), host_(host)
    {
    }
    ~SceneSpriteHost() = default;
    SceneSpriteHost(const SceneSpriteHost&) = delete;
    SceneSpriteHost& operator=(const SceneSpriteHost&) = delete;

    RenderQueue* spriteQueue() override;
    TextureManager* spriteTextures() override;
    SpriteContexts& spriteContexts() override { return contexts_; }
    int32_t cameraKind() const override;
    int32_t modeCameraKind() const override;

private:
    const Scene& scene_;
    RenderCore* render_;
    const SceneHost* host_;
    SpriteContexts contexts_{*this};
};

} // namespace kv
