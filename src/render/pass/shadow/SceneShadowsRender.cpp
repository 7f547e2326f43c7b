// The frame's side of the scene shadows: the casters' silhouettes into the
// first shadow target, the soft blur through the second, and the receiving
// pass of a model being drawn.
#include "render/pass/shadow/SceneShadows.h"

#include "core/log/Logger.h"
#include "render/pass/PassContext.h"
#include "render/device/RenderSettings.h"
#include "render/device/VideoCore.h"
#include "render/device/VideoSettings.h"
#include "render/resource/texture/DXTextureHandler.h"
#include "render/pass/target/ProcRenderTargets.h"
#include "render/pass/target/RenderTextures.h"
#include "render/resource/texture/TextureRef.h"

#include <algorithm>

namespace kv {

namespace {

constexpr int32_t SHADOWS_SOFT = 2;
constexpr int32_t DETAILS_FULL = 2;

const DXTextureHandler* withTexture(const TextureRef& reference)
{
    const DXTextureHandler* handler = reference.currentHandler();
    return handler && handler->texture() ? handler : nullptr;
}

// The cast also gives null for a handler of another type, so one null test covers a missing
// handler, a missing texture and the wrong kind.
ProcHDR* shadowTarget(TextureRef& reference)
{
    return withTexture(reference) ? dynamic_cast<ProcHDR*>(reference.currentHandler()) : nullptr;
}

} // namespace

// A shown item is not enough: its caster must also resolve to a model that is active and flagged
// as in view. A caster without items is skipped, because none_of holds for an empty list.
bool SceneShadows::anyShown()
{
    for (const Caster& caster : casters_) {
        if (std::none_of(caster.items.begin(), caster.items.end(), [](const ShadowItem& item) {
                return item.shown();
            }))
            continue;
        const ShadowModel* model = world_.shadowModel(caster.link);
        if (model && model->isActive() && (model->shadowFlags() & ShadowModel::FLAG_IN_VIEW) != 0)
            return true;
    }
    return false;
}

// The item must already have its slot, because computeProjection folds the slot's place into the
// matrix, and that matrix must be ready before the model draws with the item. A caster or light
// that no longer resolves is skipped.
void SceneShadows::drawCaster(const FrameView& view, ShadowItem& item)
{
    if (!item.hasSlot())
        return;
    ShadowModel* caster = world_.shadowModel(item.casterLink);
    const ShadowLight* light = item.light(world_);
    if (!caster || !light || !caster->isActive())
        return;
    item.computeProjection(*caster, *light, settings_.shadow_extra_offset);
    caster->drawShadowProjection(view, item, light->shadowParameters());
}

void SceneShadows::drawCasters(const FrameView& view)
{
    for (Caster& caster : casters_)
        for (ShadowItem& item : caster.items)
            drawCaster(view, item);
}

// One offset serves the whole target, so a single caster decides it: the main character when it
// has items, otherwise the first caster that has some. With casters 3, 5 and 7 and main link 7, 3
// is chosen first and then replaced by 7; with main link 0 the loop ends at 3.
float SceneShadows::blurOffset()
{
    const Caster* chosen = nullptr;
    const GameObjectLink main = world_.mainCharacterLink();
    for (const Caster& caster : casters_) {
        if (caster.items.empty())
            continue;
        if (!chosen || (main != 0 && caster.link == main))
            chosen = &caster;
        if (main == 0 || caster.link == main)
            break;
    }
    const ShadowModel* model = chosen ? world_.shadowModel(chosen->link) : nullptr;
    return model ? world_.lightSetSoftShadow(model->lightSetName()) : settings_.shadow_blur_offset;
}

// The horizontal pass reads the first target and writes the second, and the vertical pass goes
// back, so the blurred result ends in the first target, the one drawReceiver checks.
void SceneShadows::blur(PassContext& render)
{
    RenderTextures& targets = render.renderTextures();
    TextureRef& first = targets[RenderTextures::SHADOW1];
    TextureRef& second = targets[RenderTextures::SHADOW2];
    const float offset = blurOffset();
    if (offset <= 0.0f)
        return;
    const float coefficient = render.settings().HDR_shadow_blur_Gaussian_Coeff;
    ProcHDR* across = shadowTarget(second);
    if (!across || !across->renderBlur(render, 0, first, offset, 0.0f, coefficient, ProcHDR::PIXEL_PROGRAM_BLUR)) {
        logger().error("Can't render blur X in Soft shadow");
        second.release(false);
        return;
    }
    ProcHDR* down = shadowTarget(first);
    if (!down || !down->renderBlur(render, 0, second, 0.0f, offset, coefficient, ProcHDR::PIXEL_PROGRAM_BLUR)) {
        logger().error("Can't render blur Y in Soft shadow");
        second.release(false);
    }
}

// Every path returns true, also when nothing is drawn or the target fails.
bool SceneShadows::renderShadowMap(PassContext& render, const FrameView& view)
{
    const VideoSettings& video = render.video().currentSettings();
    RenderTextures& targets = render.renderTextures();
    TextureRef& first = targets[RenderTextures::SHADOW1];
    ProcHDR* target = shadowTarget(first);
    if (video.details == 0 || !target)
        return true;
    prepareAtlas(target->width(), target->height());
    const bool any = anyShown();
    // hadShadows_ holds the answer of the last frame that got past this test, so the first frame
    // without shown casters still renders the target once and later ones stop here.
    if (!any && !hadShadows_)
        return true;
    hadShadows_ = any;
    if (!target->renderShadowCasters(*this, view)) {
        first.release(false);
        return true;
    }
    if (!settings_.shadow_blur_disable && video.shadows == SHADOWS_SOFT && video.details == DETAILS_FULL
        && withTexture(targets[RenderTextures::SHADOW2]))
        blur(render);
    return true;
}

void SceneShadows::drawReceiver(PassContext& render, const FrameView& view, ShadowModel& model)
{
    if (!withTexture(render.renderTextures()[RenderTextures::SHADOW1]))
        return;
    // The override replaces the game's mode, so a still frame stops the receiving pass only while
    // the override is off.
    const int32_t mode = world_.playerCameraOverride() ? ShadowWorld::CAMERA_MODE_OVERRIDE : world_.gameCameraMode();
    if (mode == ShadowWorld::CAMERA_MODE_STILLFRAME || !model.receivesShadows())
        return;
    for (Caster& caster : casters_) {
        for (const ShadowItem& item : caster.items) {
            if (!item.hasSlot())
                continue;
            // Unlike in drawCaster, a light that no longer resolves does not skip the item: the
            // pass is still drawn, with null parameters.
            const ShadowLight* light = item.light(world_);
            model.drawShadowPass(view, item, light ? light->shadowParameters() : nullptr);
        }
    }
}

} // namespace kv
