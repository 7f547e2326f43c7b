// The scene's sky in the frame: its update, which hands the current
// record's screen effects to the game, and its draw before the models,
// centred on the camera the view is drawn with.
#include "scene/Scene.h"

#include "core/time/CurrentTime.h"
#include "core/time/TimeCore.h"
#include "render/device/VideoCore.h"
#include "render/device/VideoDevice.h"
#include "render/frame/RenderCore.h"
#include "render/pass/FrameView.h"
#include "render/pass/batch/RenderSharedObjects.h"
#include "scene/SceneHost.h"

namespace kv {

void Scene::updateSky(const CurrentTime& time)
{
    SkyEffectValues scratch = SKY_EFFECT_INITIAL_VALUES;
    std::array<float, 16>* values = host_ ? host_->skyEffectValues() : nullptr;
    (void)sky_.update(time.world.delta, values ? *values : scratch);
}

void Scene::drawSky(const FrameView& view)
{
    if (!render_)
        return;
    const VideoSettings& video = render_->video().device().currentSettings();
    std::array<float, 3> eye {};
    // No camera (or a game loading): the dome stays at the origin.
    if (const RenderCamera* camera = view.cameraOrNull())
        eye = {camera->viewInverse.m[3][0], camera->viewInverse.m[3][1], camera->viewInverse.m[3][2]};
    const SkyDrawContext context {*render_, render_->textures(), render_->sharedObjects().skyDome(), video.res_width,
        eye, view.clocks ? view.clocks->fixed.time : 0.0};
    (void)(video.details == 0 ? sky_.drawFixedPipeline(context) : sky_.drawShader(context));
}

} // namespace kv
