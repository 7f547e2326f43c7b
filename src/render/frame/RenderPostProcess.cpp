// The post-processing chain of the frame: the game's view copied into the
// first target, the depth of field (a blurred copy mixed with the sharp one
// by the alpha the depth pass wrote) and the bloom (the blurred bright parts
// added over the scene), each shown by a full-screen item of the 2D layer's
// effect layer. A failing step switches both effects off for the run.
#include "render/frame/RenderCore.h"

#include "core/log/Logger.h"
#include "core/math/ScreenTransforms.h"
#include "render/frame/RenderHost.h"
#include "render/pass/RenderScene.h"
#include "render/device/VideoCore.h"
#include "render/device/state/DeviceStateCache.h"
#include "render/pass/target/ProcRenderTargets.h"
#include "render/pass/target/RenderTextures.h"

namespace kv {

namespace {

// Image-source flags: drawn additively, and in the effect layer.
constexpr uint32_t IMAGE_ADDITIVE = 0x400;
constexpr uint32_t IMAGE_EFFECT_LAYER = 0x1000;
// Items draw in ascending order, so depth of field at -2 goes down first and the additive bloom at
// -1 lands on top of it.
constexpr int32_t BLOOM_ORDER = -1;
constexpr int32_t DEPTH_OF_FIELD_ORDER = -2;

// Null when the reference has no handler or one of another kind; callers test for it before
// drawing.
ProcHDR* hdrTarget(TextureRef& reference)
{
    return dynamic_cast<ProcHDR*>(reference.currentHandler());
}

bool hasTexture(TextureRef& reference)
{
    const DXTextureHandler* handler = reference.currentHandler();
    return handler && handler->texture();
}

} // namespace

// Runs again for each processed frame, so an item found by name is reused and all its properties
// are set anew.
bool RenderCore::showPostItem(const char* name, const char* image, int32_t order, uint32_t imageFlags)
{
    if (!layer2D_)
        return false;
    // Looked up first because create gives none for a name already taken.
    RenderLayerItem* item = layer2D_->find(name);
    if (!item)
        item = layer2D_->create(name);
    if (!item)
        return false;
    item->setColour(0.5f, 0.5f, 0.5f, 1.0f);
    (void)item->loadImage(image); // logged; the item then shows nothing
    item->clearFlags(RenderLayerItem::PLACED_CLEAR_FLAGS);
    item->setRectangle(0.0f, 0.0f, VIRTUAL_SCREEN_WIDTH, VIRTUAL_SCREEN_HEIGHT);
    item->setOrder(order);
    // Whichever of the two flags is not requested gets cleared: for depth of field, 0x1000 is set
    // and 0x1400 & ~0x1000 = 0x400 is cleared; for bloom, 0x1400 is set and nothing is cleared.
    item->setImageFlags(imageFlags, (IMAGE_ADDITIVE | IMAGE_EFFECT_LAYER) & ~imageFlags);
    return true;
}

// Called between suspendScene and resumeScene. False makes renderScene turn off both pp_bloom and
// pp_depth, so an effect that is merely switched off or lacks a texture must not return it.
bool RenderCore::postProcess(const FrameView& view)
{
    if (!view.hasCamera)
        return true;
    stateCache_->setRenderState(CRS_COLORWRITEENABLE, COLOR_WRITE_ALL);
    RenderTextures& targets = *renderTextures_;
    TextureRef& hdr1 = targets[RenderTextures::HDR1];
    TextureRef& hdr2 = targets[RenderTextures::HDR2];
    TextureRef& hdr3 = targets[RenderTextures::HDR3];
    TextureRef& hdr4 = targets[RenderTextures::HDR4];
    TextureRef& hdr5 = targets[RenderTextures::HDR5];
    TextureRef& poisson = targets[RenderTextures::POISSON_DOF];
    const VideoSettings& video = video_.currentSettings();
    const bool bloom = video.pp_bloom == 1 && video.details != 0;
    const bool depth = video.pp_depth == 1 && video.details != 0;
    // Each flag stays true until its effect has run through; whatever is still missing at the end
    // loses its item, so no stale picture stays on screen.
    bool bloomMissing = true;
    bool depthMissing = true;
    if (bloom || depth) {
        // hdr3 keeps the sharp picture for both effects, so no later pass here may draw into it.
        ProcHDR* copy = hdrTarget(hdr3);
        if (!copy || !hasTexture(hdr3) || !copy->captureBackBuffer(*this))
            return false;
        const RenderSettings& s = settings_;
        // One blur pass along a single axis, reading `from` and drawing into `to`. On failure the
        // result of the log call is returned, and a false one ends postProcess.
        const auto blur = [&](TextureRef& to, int32_t shift, TextureRef& from, float x, float y, float coefficient,
                              const char* failure) {
            ProcHDR* target = hdrTarget(to);
            if (target && target->renderBlur(*this, shift, from, x, y, coefficient, ProcHDR::PIXEL_PROGRAM_BLUR))
                return true;
            return logger().error("%s", failure);
        };
        constexpr const char* BLUR_X_FAILED = "Can't render blur X in Bloom scene";
        constexpr const char* BLUR_Y_FAILED = "Can't render blur Y in Bloom scene";
        if (depth && hasTexture(hdr1) && hasTexture(hdr2) && hasTexture(poisson)) {
            if (!s.HDR_disable_depth_blur && !s.HDR_debug_downscale) {
                // Horizontal pass hdr3 to hdr2, then vertical pass hdr2 to hdr1. The second takes
                // the negated shift, for example 2 and then -2, so the two add up to zero.
                if (!blur(hdr2, s.HDR_depth_downscale_power, hdr3, s.HDR_depth_bloor_offsetX, 0.0f,
                        s.HDR_depth_blur_Gaussian_Coeff, BLUR_X_FAILED)
                    || !blur(hdr1, -s.HDR_depth_downscale_power, hdr2, 0.0f, s.HDR_depth_bloor_offsetY,
                        s.HDR_depth_blur_Gaussian_Coeff, BLUR_Y_FAILED))
                    return false;
            }
            // Mixes the sharp hdr3 with the blurred hdr1 into the poisson target, which is neither
            // of its sources.
            ProcHDR* combined = hdrTarget(poisson);
            if (!combined || !combined->renderDepthOfField(*this, hdr3, hdr1))
                return false;
            (void)showPostItem(DEPTH_OF_FIELD_ITEM, "ProcPoissonDOF", DEPTH_OF_FIELD_ORDER, IMAGE_EFFECT_LAYER);
            depthMissing = false;
        }
        // hdr5 and hdr4 take turns as source and target, so no pass reads what it is writing. The
        // chain starts from hdr3, so bloom is computed from the picture without depth of field.
        if (bloom && hasTexture(hdr3) && hasTexture(hdr5) && hasTexture(hdr4)) {
            const bool blurs = !s.HDR_disable_bloom_blur && !s.HDR_debug_downscale;
            const float x = s.HDR_bloom_bloor_offsetX;
            const float y = s.HDR_bloom_bloor_offsetY;
            const float coefficient = s.HDR_bloom_blur_Gaussian_Coeff;
            const int32_t shift = s.HDR_bloom_downsample_power;
            if (blurs
                && (!blur(hdr5, shift, hdr3, x, 0.0f, coefficient, BLUR_X_FAILED)
                    || !blur(hdr4, -shift, hdr5, 0.0f, y, coefficient, BLUR_Y_FAILED)))
                return false;
            // Extracts the bright parts from hdr4 into hdr5, weighted by the sky's bloom values;
            // hdr5's earlier half-blurred content is no longer needed by then.
            ProcHDR* bright = hdrTarget(hdr5);
            if (!bright || !bright->renderBright(*this, hdr4, skyBloom()))
                return logger().error("Can't render bright in Bloom scene");
            // The second blur goes hdr5 to hdr4 and back, with no shift. It has to finish in hdr5,
            // because that is the target the bloom item shows.
            if (blurs
                && (!blur(hdr4, 0, hdr5, x, 0.0f, coefficient, BLUR_X_FAILED)
                    || !blur(hdr5, 0, hdr4, 0.0f, y, coefficient, BLUR_Y_FAILED)))
                return false;
            (void)showPostItem(BLOOM_ITEM, "ProcHDR5", BLOOM_ORDER, IMAGE_EFFECT_LAYER | IMAGE_ADDITIVE);
            bloomMissing = false;
        }
    }
    // Also reached with both effects off, when it removes both items.
    removeFailedEffects(bloomMissing, depthMissing);
    stateCache_->setRenderState(CRS_COLORWRITEENABLE, COLOR_WRITE_RGB);
    return true;
}

// Read from the host on each call, so a changed sky takes effect with the next bright pass.
std::array<float, 3> RenderCore::skyBloom() const
{
    // The current sky's record, through the game's view values.
    const ViewValues values = host_.viewValues();
    return {values[VIEW_BLOOM], values[VIEW_BLOOM + 1], values[VIEW_BLOOM + 2]};
}

} // namespace kv
