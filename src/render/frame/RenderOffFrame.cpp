// The render core's passes outside the frame's own scene: the save-game
// screenshot rendered into its target from a view of its own, the stored
// screenshots shown again in their slots' textures, the mirror, and the
// drawing of a view, which every pass shares.
#include "render/frame/RenderCore.h"

#include "core/image/ImageBuffer.h"
#include "core/log/Logger.h"
#include "core/resource/ResourceContext.h"
#include "core/time/CurrentTime.h"
#include "core/time/TimeCore.h"
#include "render/frame/RenderHost.h"
#include "render/pass/RenderScene.h"
#include "render/resource/movie/MovieDataManager.h"
#include "render/pass/RenderCameraMatrices.h"
#include "render/device/VideoCore.h"
#include "render/device/VideoSettings.h"
#include "render/pass/batch/DXPrimitiveBatch.h"
#include "render/pass/queue/RenderQueue.h"
#include "render/pass/target/ProcRenderTargets.h"
#include "render/pass/target/RenderTextures.h"
#include "render/resource/texture/TextureManager.h"
#include "render/resource/texture/TextureRef.h"

#include <string>

namespace kv {

namespace {

// The usage the screenshot references ask for: no mip filtering.
constexpr uint32_t SCREENSHOT_USAGE = DXTextureHandler::USAGE_NO_MIP_FILTER;

} // namespace

const TimeCore& RenderCore::clocks() const
{
    return resources_.clocks;
}

void RenderCore::drawView(const FrameView& view)
{
    shaders_->resetState();
    // The programs read the shader clock and the camera the pass draws with.
    const ShaderCameraMatrices matrices = shaderCameraOf(view.camera);
    shaders_->updateGlobals(resources_.clocks.real.cycle, &matrices);
    if (view.cameraKind == RENDER_CAMERA_KIND_2D)
        queue_->clearShaders();
    else
        queue_->drawAll(view);
    if (batch().hasPending())
        (void)batch().flush(); // a failed draw leaves the view as it is
}

void RenderCore::drawStillFrameLayer()
{
    if (!layerInitialized())
        return;
    layer2D_->render(0);
    (void)batch().flush(); // a failed draw leaves the layer undrawn
}

bool RenderCore::drawScreenQuad()
{
    return layer2D_ && layer2D_->drawQuad();
}

bool RenderCore::setMirrorPlane(const std::array<float, 3>& point, const std::array<float, 3>& normal)
{
    auto* mirror = dynamic_cast<ProcMirror*>((*renderTextures_)[RenderTextures::MIRROR].currentHandler());
    if (mirror == nullptr)
        return false;
    mirror->setPlane(point, normal);
    return true;
}

bool RenderCore::renderActiveMirror(const FrameView& view)
{
    const VideoSettings& settings = video_.currentSettings();
    if (settings.details <= 0 || settings.waterReflection != 1 || settings.water <= 0)
        return false;
    auto* mirror = dynamic_cast<ProcMirror*>((*renderTextures_)[RenderTextures::MIRROR].currentHandler());
    if (mirror == nullptr)
        return false;
    (void)mirror->render(*this, view); // a pass that fails keeps the last reflection
    return true;
}

bool RenderCore::takeSaveScreenshot(ImageBuffer& out, bool prepared)
{
    TextureRef reference;
    reference.setup("procSaveScreenShot", TextureRef::KIND_2D, 0, 0, 0);
    // Without the target there is no picture, and saving goes on without one.
    if (!reference.allocateDefault(*textures_, SCREENSHOT_USAGE, false))
        return true;
    auto* target = dynamic_cast<ProcScreenShotExport*>(reference.currentHandler());
    const bool made = target != nullptr && shootScreenshot(*target, out, prepared);
    reference.release(false);
    return made;
}

bool RenderCore::shootScreenshot(ProcScreenShotExport& target, ImageBuffer& out, bool drawLayer)
{
    bool result = true;
    const FrameView game = frameView(FramePass::SCREENSHOT);
    if (game.hasCamera) {
        logger().systemInfo("Generate screen shot for save game");
        CurrentTime time(resources_.clocks, -1.0);
        time.world.delta = 0.0;
        time.game.delta = 0.0;
        const int32_t gameMode = host_.gameCameraMode();
        (void)host_.setRenderCameraMode(host_.screenshotCameraMode(), time); // a refused mode shoots in the one in force
        game.scene->prepareCameraShot(time);
        // Movie textures show a picture of this moment.
        movies_->playAll(time);
        // The view of the shot: the camera as the shot set it up.
        result = target.renderScreenshot(*this, frameView(FramePass::SCREENSHOT), drawLayer);
        (void)host_.setRenderCameraMode(gameMode, time);
        game.scene->resetCamera();
        if (!result)
            return false;
    }
    return target.readPicture(out) && result;
}

bool RenderCore::showSaveScreenshot(int32_t slot, const ImageBuffer& picture)
{
    TextureRef reference;
    reference.setup("procSaveScreenShot" + std::to_string(slot), TextureRef::KIND_2D, 0, 0, 0);
    bool shown = false;
    if (!reference.allocateDefault(*textures_, SCREENSHOT_USAGE, false)) {
        logger().error("Can't initialize save image texture %i", slot);
    } else if (auto* target = dynamic_cast<ProcScreenShotImport*>(reference.currentHandler()); target == nullptr) {
        logger().error("Can't get ProcSaveScreenShot handle for slot %i", slot);
    } else {
        shown = target->setImage(picture);
        if (!shown)
            logger().error("Can't import texture [%s] for save image in slot %i", reference.name().c_str(), slot);
    }
    // The 2D items that show the slot hold their own references.
    reference.release(false);
    return shown;
}

} // namespace kv
