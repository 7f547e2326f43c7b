/*
 * Fills two process-wide records, the mesh runtime and the model settings, through which model
 * code reaches the render core, the video settings and the clocks. The callbacks read their values
 * at each call but hold references to those cores, so disconnectMeshRuntime has to run before the
 * cores are destroyed. The model renderer is released in a second step, because models still alive
 * draw through it.
 */
#include "app/GameMeshRuntime.h"

#include "app/GameModelRenderer.h"
#include "core/time/TimeCore.h"
#include "model/ModelSettings.h"
#include "model/data/MeshRuntime.h"
#include "render/device/VideoCore.h"
#include "render/device/mesh/BufferDevice.h"
#include "render/frame/RenderCore.h"
#include "render/frame/RenderHost.h"

#include <memory>

namespace kv {
namespace {

// What the model render contexts draw through while the render core lives.
std::unique_ptr<GameModelRenderer>& modelRenderer()
{
    // A function-local static, made at the first call, owns the one renderer; the model settings
    // hold only a plain pointer to it.
    static std::unique_ptr<GameModelRenderer> renderer;
    return renderer;
}

} // namespace

void connectMeshRuntime(RenderCore& render, TimeCore& clocks)
{
    MeshRuntime& runtime = meshRuntime();
    runtime.device = [&render] { return render.batchBufferDevice(); };
    runtime.stateCache = &render.stateCache();
    runtime.prepareDraw = [&render] { render.commitForDraw(false); };
    runtime.clocks = &clocks;
    runtime.textures = &render.textures();
    runtime.settings.resourceLog = [&render] {
        return (render.host().debugFlags() & RENDER_DEBUG_RESOURCE_LOG) != 0;
    };
    // The elements' materials allocate through the same textures; baked
    // frames run on the game clock.
    ModelSettings& models = modelSettings();
    models.textures = &render.textures();
    models.materialVideo = [&render] { return MaterialVideo::of(render.video().currentSettings()); };
    models.gameTime = [&clocks] { return clocks.game.time; };
    models.engineDebug = [] { return meshRuntime().settings.logResources(); };
    // Pushed models are drawn through their resources' render contexts.
    models.renderQueue = &render.queue();
    // Connecting again destroys the previous renderer, so no model context may still hold it then.
    modelRenderer() = std::make_unique<GameModelRenderer>(render, clocks);
    models.renderer = modelRenderer().get();
    models.shadowLevel = [&render] { return render.video().currentSettings().shadows; };
}

void applyMeshRenderCacheSettings(const RenderCore& render)
{
    // These two values are copied, not looked up, so a later change in the render settings has no
    // effect until this runs again.
    MeshSettings& settings = meshRuntime().settings;
    settings.renderCaching = render.settings().meshRenderCaching;
    settings.renderCacheTime = render.settings().meshRenderCacheTime;
}

void disconnectMeshRuntime()
{
    MeshRuntime& runtime = meshRuntime();
    runtime.device = nullptr;
    runtime.stateCache = nullptr;
    runtime.prepareDraw = nullptr;
    runtime.clocks = nullptr;
    runtime.textures = nullptr;
    runtime.settings.resourceLog = nullptr;
    ModelSettings& models = modelSettings();
    models.textures = nullptr;
    models.materialVideo = nullptr;
    models.gameTime = nullptr;
    models.engineDebug = nullptr;
    models.renderQueue = nullptr;
    models.shadowLevel = nullptr;
}

void releaseModelRenderer()
{
    // The shared pointer is cleared before its object is destroyed, so it is not left dangling.
    modelSettings().renderer = nullptr;
    modelRenderer().reset();
}

} // namespace kv
