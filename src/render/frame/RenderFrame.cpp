// One rendered frame of the render core: the periodic model refresh, the
// device test, the lazy allocation of the device objects, the requested copy
// of the last shown frame, the frame's view of the game built once, the
// passes that draw other views of it (mirror, shadow map), the scene drawn
// by the render queue for the view, the depth pass and the post-processing
// chain between a suspended and a resumed scene, and the 2D layer; a frame
// without a scene whose 2D picture has not changed is not drawn again.
#include "render/frame/RenderCore.h"

#include "core/log/Logger.h"
#include "core/resource/ResourceContext.h"
#include "core/time/CurrentTime.h"
#include "core/time/TimeCore.h"
#include "platform/gfx/GfxContentStamp.h"
#include "render/pass/RenderCameraMatrices.h"
#include "render/frame/RenderHost.h"
#include "render/pass/RenderScene.h"
#include "render/device/VideoCore.h"
#include "render/pass/batch/DXPrimitiveBatch.h"
#include "render/pass/queue/RenderQueue.h"
#include "render/resource/shader/ShaderCore.h"
#include "render/pass/shadow/SceneShadows.h"
#include "render/device/state/DeviceStateCache.h"

namespace kv {

namespace {

// The failed game state: entering it releases the game.
constexpr int32_t GAME_STATE_FAILED = 15;

} // namespace

FrameView RenderCore::frameView(FramePass pass) const
{
    FrameView view;
    view.pass = pass;
    view.clocks = &resources_.clocks;
    view.cameraMode = host_.renderCameraMode();
    if (!host_.gameLoading())
        view.scene = host_.currentRenderScene();
    const RenderCamera* camera = view.scene ? view.scene->currentCamera() : nullptr;
    if (camera) {
        view.hasCamera = true;
        view.camera = *camera;
    }
    if (pass == FramePass::SCREENSHOT)
        view.cameraKind = view.scene && view.scene->showsScreen() ? RENDER_CAMERA_KIND_2D : RENDER_CAMERA_KIND_POINTER;
    else
        view.cameraKind = view.camera.kind == RENDER_CAMERA_KIND_BY_MODE ? cameraKindOfMode(view.cameraMode)
                                                                        : view.camera.kind;
    return view;
}

SpinLock& RenderCore::engineLock()
{
    return host_.engineLock();
}

void RenderCore::endGameOnAllocationFailure()
{
    logger().error("Can't allocate render objects");
    logger().flush(true);
    // The failed state releases the game from inside this frame; what is
    // left of the frame runs on released cores.
    host_.setGameState(GAME_STATE_FAILED);
    host_.setExitCode(RENDER_EXIT_ALLOCATION_FAILED);
    host_.stopMainLoop();
    logger().systemInfo("Exit");
    logger().flush(true);
}

bool RenderCore::renderFrame()
{
    frameSkipped_ = false;
    if (!redrawModeLogged_) {
        redrawModeLogged_ = true;
        logger().info("%s", video_.currentSettings().redraw_unchanged != 0 ? "Unchanged 2D frames are drawn again"
                                                                           : "Unchanged 2D frames are not drawn again");
    }
    const double now = resources_.clocks.fixed.time;
    // A loaded game may set the clock back: that refreshes at once too.
    if (lastRefreshTime_ < 0.0 || now - lastRefreshTime_ < 0.0 || now - lastRefreshTime_ > MANAGER_REFRESH_PERIOD) {
        lastRefreshTime_ = now;
        models_->refreshLoaded();
    }
    VideoDevice& device = video_.device();
    if (!device.checkDevice())
        return false;
    if (!deviceAllocated_) {
        if (!allocate_device()) {
            endGameOnAllocationFailure();
            return false;
        }
        deviceAllocated_ = true;
    }
    // Nothing has drawn into the back buffer since the last present (a
    // frame left undrawn draws nothing either): it still holds the frame the
    // player saw.
    if (stillPictureRequested_) {
        stillPictureRequested_ = false;
        (void)copyStillPicture(); // logged; the picture keeps what it held
        redrawGate_.requestRedraw();
    }
    const FrameView view = frameView(FramePass::SCENE);
    const bool drawsScene = view.hasCamera && cameraModeDrawsScene(view.cameraMode);
    bool gathered = false;
    if (!drawsScene && gatherUnchanged2DFrame(view, gathered)) {
        frameSkipped_ = true;
        return true;
    }
    if (drawsScene) {
        queue_->setLocked(true);
        (void)renderActiveMirror(view); // false when the settings ask for no reflection
        // The scene's render update for the frame's own camera comes before
        // its draw lists are built (after the mirror's, which judged what
        // the mirrored camera sees), so that what changed in this frame's
        // update (a model hidden, a model come into view) shows in this
        // frame.
        if (view.scene)
            view.scene->renderUpdate(CurrentTime(resources_.clocks, -1.0));
        queue_->updateContexts(view);
        if (SceneShadows* shadows = view.scene->shadows()) {
            FrameView shadowView = view;
            shadowView.pass = FramePass::SHADOW_MAP;
            (void)shadows->renderShadowMap(*this, shadowView); // a frame without shadows still draws
        }
    }
    if (!device.beginScene()) {
        // The frame ends here: render objects may be made and released again.
        queue_->setLocked(false);
        redrawGate_.forget();
        return false;
    }
    if (view.hasCamera)
        (void)renderScene(view); // a scene that cannot be suspended or resumed is the device's to recover
    if (gathered) {
        drawGathered2DLayer();
        redrawGate_.drawn(frameFacts());
    } else {
        render2DLayer();
        redrawGate_.drawnUnvouched();
    }
    queue_->setLocked(false);
    frameCounter_ = (frameCounter_ + 1) % FRAME_COUNTER_LIMIT;
    return true;
}

FrameRedrawGate::FrameFacts RenderCore::frameFacts()
{
    FrameRedrawGate::FrameFacts facts;
    facts.now = resources_.clocks.real.time;
    facts.contentStamp = platform::gfxContentStamp();
    facts.clearColour = video_.device().clearColour();
    facts.batchPending = batch().hasPending();
    return facts;
}

bool RenderCore::gatherUnchanged2DFrame(const FrameView& view, bool& gathered)
{
    gathered = false;
    if (video_.currentSettings().redraw_unchanged != 0 || !layerInitialized())
        return false;
    // A scene view that is not drawn still lets its post-processing items
    // go (renderScene does it again, finding nothing): before the gathering,
    // which must see the layer as it is drawn.
    if (view.hasCamera && video_.currentSettings().details != 0)
        removePostEffects();
    gathered = layer2D_->gatherFrame(redrawGate_.gathered());
    return gathered && redrawGate_.unchanged(frameFacts());
}

void RenderCore::drawGathered2DLayer()
{
    layer2D_->drawGathered(1);
    batch().endPass();
    layer2D_->drawGathered(0);
}

bool RenderCore::renderScene(const FrameView& view)
{
    const bool drawsScene = cameraModeDrawsScene(view.cameraMode);
    // The scene's render update ran before the draw lists were built.
    if (drawsScene)
        drawView(view);
    VideoSettings& video = video_.currentSettings();
    if (video.details != 0) {
        if (drawsScene && postProcessing_ == 1) {
            if (video.pp_depth == 1)
                renderDepthPass(view);
            VideoDevice& device = video_.device();
            if (!device.suspendScene())
                return false;
            if (!postProcess(view)) {
                video.pp_bloom = 0;
                video.pp_depth = 0;
                logger().systemError("Failed Post-processing effects disabled");
            }
            if (!device.resumeScene())
                return false;
        } else {
            removePostEffects();
        }
    }
    (void)batch().flush();
    return true;
}

void RenderCore::renderDepthPass(const FrameView& view)
{
    stateCache_->setRenderState(CRS_COLORWRITEENABLE, COLOR_WRITE_ALPHA);
    (void)video_.device().clearDepth(); // a lost device fails the suspend that follows
    prepareSceneRender(view);
    stateCache_->setRenderState(CRS_COLORWRITEENABLE, COLOR_WRITE_RGB);
}

bool RenderCore::render2DLayer()
{
    const bool initialized = layerInitialized();
    if (initialized)
        layer2D_->render(1);
    batch().endPass();
    if (initialized)
        layer2D_->render(0);
    return true;
}

bool RenderCore::removePostEffects()
{
    removeFailedEffects(true, true);
    return true;
}

void RenderCore::removeFailedEffects(bool bloomMissing, bool depthMissing)
{
    if (!layer2D_)
        return;
    if (bloomMissing && layer2D_->find(BLOOM_ITEM))
        layer2D_->deleteByName(BLOOM_ITEM);
    if (depthMissing && layer2D_->find(DEPTH_OF_FIELD_ITEM))
        layer2D_->deleteByName(DEPTH_OF_FIELD_ITEM);
}

} // namespace kv
