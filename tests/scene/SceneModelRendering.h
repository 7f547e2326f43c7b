// Models of model files drawn by a render core, wired as the game wires
// them while its render core lives: the meshes make their buffers on the
// core's device and draw through its state cache, the materials allocate
// through its textures, and pushed models enter their resources' render
// contexts in its queue, drawing through its element target. Undone when it
// goes.
#pragma once

#include "core/time/TimeCore.h"
#include "model/ModelRenderer.h"
#include "model/ModelSettings.h"
#include "model/data/MeshRuntime.h"
#include "render/device/VideoCore.h"
#include "render/frame/RenderCore.h"
#include "render/frame/RenderElementTarget.h"
#include "render/pass/element/ElementPasses.h"

namespace kv::test {

class SceneModelRendering final : public ModelRenderer {
public:
    SceneModelRendering(RenderCore& render, const TimeCore& clocks) : target_(render, 0.0, 0.0)
    {
        MeshRuntime& runtime = meshRuntime();
        runtime.device = [&render] { return render.batchBufferDevice(); };
        runtime.stateCache = &render.stateCache();
        runtime.prepareDraw = [&render] { render.commitForDraw(false); };
        runtime.clocks = &clocks;
        runtime.textures = &render.textures();
        ModelSettings& models = modelSettings();
        models.textures = &render.textures();
        models.materialVideo = [&render] { return MaterialVideo::of(render.video().currentSettings()); };
        models.renderQueue = &render.queue();
        models.renderer = this;
        models.shadowLevel = [&render] { return render.video().currentSettings().shadows; };
    }
    ~SceneModelRendering()
    {
        meshRuntime() = MeshRuntime {};
        modelSettings() = ModelSettings {};
    }
    SceneModelRendering(const SceneModelRendering&) = delete;
    SceneModelRendering& operator=(const SceneModelRendering&) = delete;

    ElementPassTarget& passTarget() override { return target_; }
    DepthOfField depthOfField() const override { return {}; }

private:
    RenderElementTarget target_;
};

} // namespace kv::test
