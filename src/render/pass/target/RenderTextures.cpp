/*
 * Holds a fixed array of texture references, one per slot, and makes the render targets behind
 * some of them to suit the settings. The constructor names the slots from SETUPS; the allocate
 * methods then go through allocateTarget(), which sizes a target before its texture is made. A
 * group that fails is logged and its slots are released together, so callers do not meet a
 * half-made group.
 */
#include "render/pass/target/RenderTextures.h"

#include "core/log/Logger.h"
#include "render/pass/target/ProcRenderTarget.h"
#include "render/resource/texture/TextureManager.h"

#include <algorithm>

namespace kv {

namespace {

// Address-mode indices into the device's table.
constexpr int32_t CLAMP = 0;
constexpr int32_t WRAP = 1;
constexpr int32_t BORDER = 3;

struct RenderTextureSetup {
    const char* name; // none: the slot stays empty
    int32_t kind;
    int32_t address;
};

// A row's position is its slot index, so rows must keep the order of the index constants in
// RenderTextures. A row left out at the end would still compile, as a null name and thus an empty
// slot.
constexpr std::array<RenderTextureSetup, RenderTextures::COUNT> SETUPS {{
    {"startuploading", TextureRef::KIND_2D, BORDER},
    {"loading", TextureRef::KIND_2D, BORDER},
    {"proc2DLightMask", TextureRef::KIND_2D, BORDER},
    {"procLightAttenuation", TextureRef::KIND_2D, BORDER},
    {nullptr, TextureRef::KIND_2D, CLAMP},
    {"procNormalizerCubeMap", TextureRef::KIND_CUBE, BORDER},
    {"procSpecularmap", TextureRef::KIND_2D, BORDER},
    {"procGhostmap", TextureRef::KIND_2D, BORDER},
    {"procWhiteMap", TextureRef::KIND_2D, WRAP},
    {"procClearNormalMap", TextureRef::KIND_2D, WRAP},
    {"procClearCompressedNormalMap", TextureRef::KIND_2D, WRAP},
    {"debug_bricks", TextureRef::KIND_2D, WRAP},
    {"water20_wave", TextureRef::KIND_2D, WRAP},
    {"water20_normal", TextureRef::KIND_2D, WRAP},
    {"ProcMirror", TextureRef::KIND_2D, CLAMP},
    {"ProcHDR1", TextureRef::KIND_2D, CLAMP},
    {"ProcHDR2", TextureRef::KIND_2D, CLAMP},
    {"ProcHDR3", TextureRef::KIND_2D, CLAMP},
    {"ProcHDR4", TextureRef::KIND_2D, CLAMP},
    {"ProcHDR5", TextureRef::KIND_2D, CLAMP},
    {"ProcSHADOW1", TextureRef::KIND_2D, WRAP},
    {"ProcSHADOW2", TextureRef::KIND_2D, WRAP},
    {"ProcDepth", TextureRef::KIND_2D, CLAMP},
    {"ProcPoissonDOF", TextureRef::KIND_2D, CLAMP},
    {"procsavescreenshot", TextureRef::KIND_2D, WRAP},
    {"water_ls_x", TextureRef::KIND_2D, WRAP},
}};

} // namespace

RenderTextures::RenderTextures()
{
    for (size_t i = 0; i < SETUPS.size(); ++i) {
        const RenderTextureSetup& setup = SETUPS[i];
        if (setup.name)
            references_[i].setup(setup.name, setup.kind, setup.address, setup.address, 0);
    }
}

bool RenderTextures::allocateTarget(TextureManager& textures, int32_t index, const Sizing& size)
{
    TextureRef& reference = references_[static_cast<size_t>(index)];
    // The target is sized before the reference attaches it: attaching makes
    // the texture, at the size it holds then.
    DXTextureHandler* handler = reference.handler();
    if (handler == nullptr)
        handler = textures.find(reference.name(), TEXTURE_FIND_NONE);
    // Null both when the name is not registered and when its handler is some other kind of
    // texture.
    auto* target = dynamic_cast<ProcRenderTarget*>(handler);
    if (target == nullptr)
        return false;
    size(*target);
    if (reference.handler() == nullptr)
        return reference.allocateDefault(textures, TARGET_USAGE, false);
    // An attached target can be without a texture, for instance when the new size made it drop the
    // old one; load() then makes it again.
    return target->texture() != nullptr || target->load();
}

void RenderTextures::releaseSlots(std::initializer_list<int32_t> indices)
{
    for (const int32_t index : indices)
        references_[static_cast<size_t>(index)].release(true);
}

bool RenderTextures::allocateScreenshotTarget(TextureManager& textures)
{
    // The sizing does nothing because the screenshot target's load() takes its size from SaveGame.
    if (allocateTarget(textures, SCREENSHOT, [](ProcRenderTarget&) {}))
        return true;
    logger().error("Fail initialize screenshot rendertarget");
    releaseSlots({SCREENSHOT});
    return false;
}

bool RenderTextures::allocatePostTargets(TextureManager& textures, const RenderTargetSettings& settings)
{
    // With details at 0 both effects are off, whatever their own switches say.
    const bool bloom = settings.ppBloom == 1 && settings.details != 0;
    const bool depth = settings.ppDepth == 1 && settings.details != 0;
    const auto all = {HDR3, HDR1, HDR2, POISSON_DOF, HDR5, HDR4};
    if (!bloom && !depth) {
        releaseSlots(all);
        return true;
    }
    // Gives up all six slots even when just the last one failed, since the passes work on the set
    // as a whole.
    const auto fail = [&](const char* what) {
        logger().error("Fail initialize texture %s", what);
        releaseSlots(all);
        return false;
    };
    const TextureRef& source = references_[HDR3];
    // The inner lambda refers to the HDR3 member reference, so the sizing reads whatever HDR3
    // holds when it runs; HDR3 must be allocated first.
    const auto fromSource = [&source](int32_t shift) {
        return [&source, shift](ProcRenderTarget& target) { target.setupFromSource(source, shift); };
    };
    if (!allocateTarget(textures, HDR3, [&](ProcRenderTarget& target) {
            target.setupFromBackBuffer(settings.backBufferShift);
        }))
    {
        // The first target is the one the others are sized from: its
        // failure is the system's.
        logger().systemError("Fail initialize texture HDR-AA-BB");
        releaseSlots(all);
        return false;
    }
    if (depth) {
        if (!allocateTarget(textures, HDR1, fromSource(settings.depthShift)))
            return fail("HDRA");
        if (!allocateTarget(textures, HDR2, fromSource(settings.depthShift)))
            return fail("HDRB");
        if (!allocateTarget(textures, POISSON_DOF, fromSource(0)))
            return fail("HDRDEPTH");
    } else {
        // Drops what earlier settings may have allocated while bloom alone stays on.
        releaseSlots({HDR1, HDR2, POISSON_DOF});
    }
    if (bloom) {
        if (!allocateTarget(textures, HDR5, fromSource(settings.bloomShift)))
            return fail("HDRE");
        if (!allocateTarget(textures, HDR4, fromSource(settings.bloomShift)))
            return fail("HDRD");
    } else {
        releaseSlots({HDR5, HDR4});
    }
    return true;
}

bool RenderTextures::allocateReflection(TextureManager& textures, const RenderTargetSettings& settings)
{
    // A reflection that is switched off counts as success, with its slot emptied.
    if (settings.details <= 0 || settings.waterReflection != 1 || settings.water <= 0) {
        releaseSlots({MIRROR});
        return true;
    }
    const TextureEnvironment& environment = textures.environment();
    // The device is tested first, so the sizing lambda can dereference it. At details 1 a 1280 by
    // 720 back buffer gives a 640 by 360 mirror; from details 2 it keeps the full size.
    if (environment.device == nullptr || !allocateTarget(textures, MIRROR, [&](ProcRenderTarget& target) {
            const platform::GfxPresentParameters& back = environment.device->presentParameters();
            const int32_t shift = settings.details < 2 ? 1 : 0;
            target.setupFromBackBufferFormat(back.backBufferWidth >> shift, back.backBufferHeight >> shift);
        })) {
        logger().error("Fail initialize reflection");
        releaseSlots({MIRROR});
        return false;
    }
    return true;
}

bool RenderTextures::allocateShadowTargets(TextureManager& textures, const RenderTargetSettings& settings)
{
    // False without a log line means shadows are switched off; a failed allocation logs first.
    if (settings.details == 0 || settings.shadows == 0)
        return false;
    const bool soft = settings.shadows == 2 && settings.details == 2;
    const int32_t qualityShift = settings.quality == 0 ? 2 : settings.quality == 1 ? 1 : 0;
    // The two reductions add up: details 1 and quality 0 give 1 + 2 = 3, so a maximum width of
    // 2048 becomes 256.
    const int32_t shift = (settings.details < 2 ? 1 : 0) + qualityShift;
    int32_t width = settings.shadowMaxWidth >> shift;
    int32_t height = settings.shadowMaxHeight >> shift;
    // The cap applies after the shift: at details 2 and quality 2 a width of 2048 is not shifted,
    // and a soft maximum of 512 brings it to 512.
    if (soft) {
        width = std::min(width, settings.shadowSoftMax);
        height = std::min(height, settings.shadowSoftMax);
    }
    const auto size = [width, height](ProcRenderTarget& target) { target.setupShadow(width, height); };
    if (!allocateTarget(textures, SHADOW1, size)) {
        logger().error("Fail initialize shadowA");
        releaseSlots({SHADOW1, SHADOW2});
        return false;
    }
    // Soft shadows need two targets of the same size, so losing the second gives up the first as
    // well.
    if (soft && !allocateTarget(textures, SHADOW2, size)) {
        logger().error("Fail initialize shadowB");
        releaseSlots({SHADOW1, SHADOW2});
        return false;
    }
    return true;
}

// Covers the whole array, plain textures and unnamed slots included, where releaseSlots() takes
// chosen indices.
void RenderTextures::release()
{
    for (TextureRef& reference : references_)
        reference.release(false);
}

} // namespace kv
