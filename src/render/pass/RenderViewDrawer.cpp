#include "render/pass/RenderViewDrawer.h"

#include "render/pass/PassContext.h"
#include "render/pass/RenderScene.h"
#include "render/pass/batch/DXPrimitiveBatch.h"
#include "render/resource/shader/ShaderCore.h"

namespace kv {

void PassViewDrawer::beginView(const CurrentTime& time)
{
    render_.shaders().resetState();
    if (pass_.scene)
        pass_.scene->renderUpdate(time);
}

void PassViewDrawer::drawView(const RenderCamera& camera, int32_t kind)
{
    FrameView view = pass_;
    view.hasCamera = true;
    view.camera = camera;
    view.cameraKind = kind;
    render_.drawView(view);
    // The next append starts a new run; a failed flush leaves the view as it is.
    render_.batch().endPass();
}

} // namespace kv
