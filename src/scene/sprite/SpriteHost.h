// What a sprite asks of the game around it: the contexts its resource joins
// the render queue through, the texture manager its shown elements take their
// textures from, and the camera the current scene shows through, which
// decides whether a screen is drawn at all. The scene implements it.
#pragma once

#include <cstdint>

namespace kv {

class RenderQueue;
class SpriteContexts;
class TextureManager;

class SpriteHost {
public:
    // No camera kind: no current scene camera, or a game is loading.
    static constexpr int32_t NO_CAMERA = -1;

    // The queue the contexts join; none keeps them out of any queue (a scene
    // without a renderer draws nothing anyway).
    virtual RenderQueue* spriteQueue() = 0;
    // None: no element texture can be registered.
    virtual TextureManager* spriteTextures() = 0;
    virtual SpriteContexts& spriteContexts() = 0;
    // The kind of the current scene camera, NO_CAMERA without one.
    virtual int32_t cameraKind() const = 0;
    // The camera kind of the game's camera mode (Player while the player
    // camera is on), which a camera of kind CK_FOLLOW_MODE takes.
    virtual int32_t modeCameraKind() const = 0;

protected:
    ~SpriteHost() = default;
};

} // namespace kv
