// One rendered frame of the render core: the periodic model refresh, the
// device test, the lazy allocation of the device objects, the scene through
// the current camera drawn by the render queue, the depth pass and the
// post-processing chain between a suspended and a resumed scene, and the 2D
// layer.
#include "render/RenderCore.h"

#include "core/log/Logger.h"
#include "core/resource/kinds/ModelDataManager.h"
#include "core/resource/ResourceContext.h"
#include "core/time/CurrentTime.h"
#include "core/time/TimeCore.h"
#include "render/RenderCameraMatrices.h"
#include "render/RenderHost.h"
#include "render/RenderScene.h"
#include "render/VideoCore.h"
#include "render/batch/DXPrimitiveBatch.h"
#include "render/queue/RenderQueue.h"
#include "render/shader/ShaderCore.h"
#include "render/shadow/SceneShadows.h"
#include "render/state/DeviceStateCache.h"

namespace kv {

namespace {

// The failed game state: entering it releases the game.
constexpr int32_t GAME_STATE_FAILED = 15;

} // namespace

int32_t RenderCore::cameraMode() const
{
    return host_.renderCameraMode();
}

const RenderCamera* RenderCore::currentCamera() const
{
    if (host_.gameLoading())
        return nullptr;
    const RenderScene* scene = host_.currentRenderScene();
    return scene ? scene->currentCamera() : nullptr;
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
    const RenderCamera* camera = currentCamera();
    if (camera && cameraModeDrawsScene(cameraMode())) {
        queue_->setLocked(true);
        (void)renderActiveMirror(); // false when the settings ask for no reflection
        queue_->updateContexts();
        if (RenderScene* scene = host_.currentRenderScene())
            if (SceneShadows* shadows = scene->shadows())
                (void)shadows->renderShadowMap(*this); // a frame without shadows still draws
    }
    if (!device.beginScene()) {
        // The frame ends here: render objects may be made and released again.
        queue_->setLocked(false);
        return false;
    }
    if (camera)
        (void)renderScene(*camera); // a scene that cannot be suspended or resumed is the device's to recover
    render2DLayer();
    queue_->setLocked(false);
    frameCounter_ = (frameCounter_ + 1) % FRAME_COUNTER_LIMIT;
    return true;
}

bool RenderCore::renderScene(const RenderCamera& camera)
{
    const int32_t mode = cameraMode();
    const bool drawsScene = cameraModeDrawsScene(mode);
    if (drawsScene) {
        shaders_->resetState();
        // The programs read the shader clock and the camera the pass draws with.
        const ShaderCameraMatrices matrices = shaderCameraOf(camera);
        shaders_->updateGlobals(resources_.clocks.real.cycle, &matrices);
        const CurrentTime time(resources_.clocks, -1.0);
        if (RenderScene* scene = host_.currentRenderScene())
            scene->renderUpdate(time);
        const int32_t kind = camera.kind == RENDER_CAMERA_KIND_BY_MODE ? cameraKindOfMode(mode) : camera.kind;
        const bool mirror = mirrorPass_;
        mirrorPass_ = false;
        if (kind == RENDER_CAMERA_KIND_2D)
            queue_->clearShaders();
        else
            queue_->drawAll();
        mirrorPass_ = mirror;
        if (batch().hasPending())
            (void)batch().flush(); // a failed draw leaves the view as it is
    }
    VideoSettings& video = video_.currentSettings();
    if (video.details != 0) {
        if (drawsScene && postProcessing_ == 1) {
            if (video.pp_depth == 1)
                renderDepthPass();
            VideoDevice& device = video_.device();
            if (!device.suspendScene())
                return false;
            if (!postProcess()) {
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

void RenderCore::renderDepthPass()
{
    stateCache_->setRenderState(CRS_COLORWRITEENABLE, COLOR_WRITE_ALPHA);
    (void)video_.device().clearDepth(); // a lost device fails the suspend that follows
    prepareSceneRender();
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
