// The render core's passes outside the frame's own scene: the save-game
// screenshot rendered into its target, the stored screenshots shown again
// in their slots' textures, the mirror, and the camera views those passes
// draw.
#include "render/RenderCore.h"

#include "core/image/ImageBuffer.h"
#include "core/log/Logger.h"
#include "core/resource/ResourceContext.h"
#include "core/time/TimeCore.h"
#include "render/RenderCameraMatrices.h"
#include "render/VideoCore.h"
#include "render/VideoSettings.h"
#include "render/batch/DXPrimitiveBatch.h"
#include "render/queue/RenderQueue.h"
#include "render/texture/ProcRenderTargets.h"
#include "render/texture/RenderTextures.h"
#include "render/texture/TextureManager.h"
#include "render/texture/TextureRef.h"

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

void RenderCore::drawCameraView(const RenderCamera& camera, int32_t kind, bool mirrorPass)
{
    shaders_->resetState();
    const ShaderCameraMatrices matrices = shaderCameraOf(camera);
    shaders_->updateGlobals(resources_.clocks.real.cycle, &matrices);
    const bool before = mirrorPass_;
    mirrorPass_ = mirrorPass;
    if (kind == RENDER_CAMERA_KIND_2D)
        queue_->clearShaders();
    else
        queue_->drawAll();
    mirrorPass_ = before;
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

bool RenderCore::setMirrorPlane(const std::array<float, 3>& point, const std::array<float, 3>& normal)
{
    auto* mirror = dynamic_cast<ProcMirror*>((*renderTextures_)[RenderTextures::MIRROR].currentHandler());
    if (mirror == nullptr)
        return false;
    mirror->setPlane(point, normal);
    return true;
}

bool RenderCore::renderActiveMirror()
{
    const VideoSettings& settings = video_.currentSettings();
    if (settings.details <= 0 || settings.waterReflection != 1 || settings.water <= 0)
        return false;
    auto* mirror = dynamic_cast<ProcMirror*>((*renderTextures_)[RenderTextures::MIRROR].currentHandler());
    if (mirror == nullptr)
        return false;
    (void)mirror->render(*this); // a pass that fails keeps the last reflection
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
    const bool made = target != nullptr && target->generate(*this, out, prepared);
    reference.release(false);
    return made;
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
    }
    // The 2D items that show the slot hold their own references.
    reference.release(false);
    return shown;
}

} // namespace kv
