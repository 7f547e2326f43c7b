// The frame's services as the passes reach them: the batch's target (state
// cache, shader core, per-draw commit, stage textures), the render targets'
// services, the video core and the render settings, the renderer's own
// textures, the render queue, the movie manager, the primitive batch, texture
// binding, the drawing of a view and of the still-frame layer, and the
// engine lock. The render core implements it; passes never see the core.
#pragma once

#include "render/pass/batch/BatchTarget.h"
#include "render/pass/target/RenderTargetServices.h"
#include "render/resource/texture/TextureBindContext.h"

namespace kv {

class DXPrimitiveBatch;
class MovieDataManager;
class RenderQueue;
class RenderTextures;
class SpinLock;
class VideoCore;
struct FrameView;
struct RenderSettings;

class PassContext : public BatchTarget, public RenderTargetServices {
public:
    virtual VideoCore& video() = 0;
    virtual const RenderSettings& settings() const = 0;
    virtual RenderTextures& renderTextures() = 0;
    virtual RenderQueue& queue() = 0;
    virtual MovieDataManager& movies() = 0;
    virtual DXPrimitiveBatch& batch() = 0;
    virtual TextureBindContext textureBinding() = 0;
    // The view's camera in the shader globals, then the queue's draw lists
    // drawn for the view (a 2D view only clears the shaders).
    virtual void drawView(const FrameView& view) = 0;
    // The still-frame layer (layer 0), when the 2D layer is set up.
    virtual void drawStillFrameLayer() = 0;
    // The 2D layer's unit quad (corners +-0.5) drawn with the current
    // programs and states: the full-screen passes. False without the layer
    // or its device objects.
    virtual bool drawScreenQuad() = 0;
    // The lock the sound thread and the loaders share with the passes.
    virtual SpinLock& engineLock() = 0;
};

} // namespace kv
