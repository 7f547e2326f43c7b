/*
 * Manages a texture that the engine draws into, from its creation to its release. The setup
 * methods record size, format and flags, dropping a texture that no longer matches; create then
 * makes the texture and, for a drawable target, the surface renderer that fits it. A pass calls
 * beginScene, draws if that returned true, and calls endScene. The current surface is held just
 * between those two calls, while the surface renderer is kept from one pass to the next.
 */
#include "render/pass/target/ProcRenderTarget.h"

#include "core/log/Logger.h"
#include "render/pass/FrameView.h"
#include "render/pass/PassContext.h"
#include "render/pass/RenderScene.h"
#include "render/pass/queue/RenderQueue.h"
#include "render/resource/shader/ShaderCore.h"
#include "render/pass/shadow/SceneShadows.h"
#include "render/pass/target/RenderTargetServices.h"
#include "render/resource/texture/TextureRef.h"
#include "render/resource/texture/TextureRequirements.h"

namespace kv {

using namespace platform;

namespace {

// Both codes get the same answer in beginScene, a smaller texture.
bool outOfMemory(GfxResult result)
{
    return result == GFX_ERR_OUT_OF_VIDEO_MEMORY || result == GFX_ERR_OUT_OF_MEMORY;
}

} // namespace

// Only records what to make; the device is not asked for a texture here.
ProcRenderTarget::ProcRenderTarget(const TextureEnvironment& environment, std::string name, GfxFormat format,
    int32_t width, int32_t height)
    : ProcTexMap(environment, std::move(name), format)
{
    mipLevels_ = 1;
    setSize(width, height);
    setTextureType(TEXTURE_TYPE_2D);
}

ProcRenderTarget::~ProcRenderTarget()
{
    freeData();
}

// The surface belongs to the texture, so its pointer is merely forgotten, while the surface
// renderer is owned here and destroyed.
void ProcRenderTarget::freeData()
{
    surface_ = nullptr;
    surfaceRenderer_.reset();
}

// True means the caller has to stop: a texture is already held, and loading over it is refused
// with a log entry.
bool ProcRenderTarget::refuseSecondLoad() const
{
    if (texture() == nullptr)
        return false;
    logger().error("Can't twice allocate %s texture", name().c_str());
    return true;
}

// Null without a device. The pointer refers to the device's own parameters, so it must not outlive
// the device.
const GfxPresentParameters* ProcRenderTarget::backBuffer() const
{
    const GfxDevice* device = environment().device;
    return device ? &device->presentParameters() : nullptr;
}

// Makes the texture from the recorded settings. With `out` the caller receives it; without, this
// target adopts it. The recorded size and format are updated either way, because the device may
// have accepted something else.
bool ProcRenderTarget::create(std::unique_ptr<GfxTexture>* out)
{
    // An earlier surface renderer was made for the previous size and format, so it cannot serve
    // the new texture.
    surfaceRenderer_.reset();
    followSpecialUsage();
    GfxDevice* device = environment().device;
    if (device == nullptr)
        return false;
    // The dynamic bit is added to a copy, so usage_ keeps its own value, whereas the pool chosen
    // below is stored.
    uint32_t usage = usage_;
    if (dynamic_) {
        usage |= GFX_USAGE_DYNAMIC;
        pool_ = GFX_POOL_DEFAULT;
    }
    if ((usage & GFX_USAGE_RENDERTARGET) != 0)
        pool_ = GFX_POOL_DEFAULT;
    // The check may adjust these copies; the format is stored only once the check has passed.
    int32_t width = this->width();
    int32_t height = this->height();
    GfxFormat format = format_;
    if (gfxFailed(TextureRequirements::check(*device, &width, &height, &mipLevels_, usage, &format, pool_)))
        return logger().error("ProcRenderTarget: Can't find valid texture format (W=%i H=%i, F=%08X, Usage=%08X).",
            width, height, static_cast<uint32_t>(format), usage_);
    format_ = format;
    std::unique_ptr<GfxTexture> created;
    GfxResult result = GFX_OK;
    // Any failure, not just a lack of memory, halves both sides and tries again: 1024 x 512
    // becomes 512 x 256. The loop ends on success, when a side would drop below SMALLEST_SIDE, or
    // after the last attempt.
    for (int32_t attempt = 0; attempt < CREATE_ATTEMPTS; ++attempt) {
        result = device->createTexture(width, height, mipLevels_, usage, format_, pool_, &created);
        if (gfxSucceeded(result))
            break;
        width >>= 1;
        height >>= 1;
        if (width < SMALLEST_SIDE || height < SMALLEST_SIDE) {
            logger().info("Can't reduce image [%s] more", name().c_str());
            break;
        }
        logger().info("Reduce image [%s] size to %ix%i", name().c_str(), width, height);
    }
    if (!created)
        return logger().systemError("Cannot allocate texture [%s]. Reason: [%s]", name().c_str(),
            gfxResultText(result));
    // The size is read back from the texture itself; when that fails, the size last asked for
    // stands.
    GfxSurfaceDesc level;
    if (gfxSucceeded(created->levelDesc(0, &level))) {
        width = level.width;
        height = level.height;
    }
    setSize(width, height);
    if (out) {
        *out = std::move(created);
    } else {
        // Memory is counted for a texture this target keeps; one handed out through `out` is not
        // counted here.
        adoptTexture(std::move(created), format_);
        accountMemory(true);
    }
    // Failing here returns false, yet the texture stays where it was put, and beginScene can try
    // again for the surface renderer.
    if (drawable_ && !surfaceRenderer_ && !createSurfaceRenderer()) {
        surface_ = nullptr;
        return false;
    }
    return true;
}

bool ProcRenderTarget::createSurfaceRenderer()
{
    GfxDevice* device = environment().device;
    if (device == nullptr)
        return false;
    // A target with depth uses the back buffer's depth format. Without depth, the D16 value merely
    // fills the argument.
    const GfxFormat depthFormat = withDepth_ ? device->presentParameters().autoDepthStencilFormat : GFX_FORMAT_D16;
    GfxResult result = GFX_OK;
    surfaceRenderer_ = RenderToSurface::create(*device, width(), height(), format_, withDepth_, depthFormat, &result);
    return surfaceRenderer_ != nullptr;
}

// Opens a pass on the texture's top level. Drawing and endScene are for a true result only; after
// false no surface is held.
bool ProcRenderTarget::beginScene(bool clear)
{
    GfxDevice* device = environment().device;
    if (!drawable_ || device == nullptr)
        return false;
    if (texture2D() == nullptr)
        return logger().error("First allocate render target texture, then render");
    // A surface renderer that could not be made with the texture gets
    // another chance; without one there is no pass.
    if (!surfaceRenderer_ && !createSurfaceRenderer())
        return false;
    RenderTargetServices* services = environment().targets;
    // Done before the texture becomes the target, since a texture must not be sampled while it is
    // being drawn into.
    if (services)
        services->unbindStageTextures();
    surface_ = texture2D()->surfaceLevel(0);
    if (surface_ == nullptr)
        return false;
    const GfxViewport viewport {0, 0, width(), height(), 0.0f, 1.0f};
    const GfxResult begun = surfaceRenderer_->beginScene(surface_, &viewport);
    if (gfxFailed(begun)) {
        surface_ = nullptr;
        logger().error("Failed begin scene for RT texture [%s]: %s", name().c_str(), gfxResultText(begun));
        // Out of memory, the target is rebuilt at half size, 1024 x 1024 becoming 512 x 512. The
        // current pass is lost even if that works, so the smaller texture is first used by the
        // next one.
        if (outOfMemory(begun)) {
            const int32_t width = this->width() >> 1;
            const int32_t height = this->height() >> 1;
            logger().info("Try reduce texture [%s] size to %ix%i", name().c_str(), width, height);
            release();
            setSize(width, height);
            (void)load(); // logged; the next pass finds the texture or refuses
        }
        return false;
    }
    if (clear) {
        // Depth is cleared only when the target has it, as a clear that names a missing depth
        // buffer is an error in Direct3D.
        const uint32_t flags = GFX_CLEAR_TARGET | (withDepth_ ? GFX_CLEAR_ZBUFFER : 0u);
        // The target's own colour wins when it was asked for, and also serves when there are no
        // services to supply one.
        const uint32_t colour = useOwnClearColour_ || !services ? clearColour_ : services->targetClearColour();
        (void)device->clear(0, nullptr, flags, colour, 1.0f, 0); // a failed clear leaves the pass as it is
    }
    if (withDepth_ && services)
        services->restoreGammaRamp();
    return true;
}

bool ProcRenderTarget::endScene()
{
    if (!drawable_)
        return false;
    if (!surfaceRenderer_) {
        surface_ = nullptr;
        return false;
    }
    (void)surfaceRenderer_->endScene(); // the targets are put back whatever the device says
    surface_ = nullptr;
    return true;
}

// Setting the same size and format again keeps the texture, so setup may be repeated before each
// pass without making a new one.
void ProcRenderTarget::resize(int32_t width, int32_t height, GfxFormat format)
{
    if (texture() != nullptr && (width != this->width() || height != this->height() || format != format_))
        release();
    setSize(width, height);
    format_ = format;
}

// Prepares a target that is filled by copying: drawable_ is cleared, so beginScene refuses it. A
// shift of 1 turns 1920 x 1080 into 960 x 540; the shift is not checked and must lie within 0..31.
// Without a device the size and format stay, but the flags still change.
void ProcRenderTarget::setupFromBackBuffer(int32_t shift)
{
    const GfxPresentParameters* parameters = backBuffer();
    if (parameters) {
        const auto width = static_cast<uint32_t>(parameters->backBufferWidth) >> shift;
        const auto height = static_cast<uint32_t>(parameters->backBufferHeight) >> shift;
        resize(static_cast<int32_t>(width), static_cast<int32_t>(height), parameters->backBufferFormat);
    }
    withDepth_ = false;
    drawable_ = false;
}

// Takes size and format from the source, halved `shift` times. A shift of 0 or less keeps the full
// size, and a source without a handler leaves everything as it was.
void ProcRenderTarget::setupFromSource(const TextureRef& source, int32_t shift)
{
    const DXTextureHandler* handler = source.currentHandler();
    if (handler == nullptr)
        return;
    int32_t width = handler->width();
    int32_t height = handler->height();
    if (shift > 0) {
        width >>= shift;
        height >>= shift;
    }
    resize(width, height, handler->format());
    withDepth_ = false;
}

// Only the format follows the back buffer; without a device the current one is kept.
void ProcRenderTarget::setupFromBackBufferFormat(int32_t width, int32_t height)
{
    const GfxPresentParameters* parameters = backBuffer();
    resize(width, height, parameters ? parameters->backBufferFormat : format_);
}

// Shadows need one channel, so the target is alpha only. Its own clear colour of 0 replaces the
// colour from the services, and each pass starts with empty coverage.
void ProcRenderTarget::setupShadow(int32_t width, int32_t height)
{
    resize(width, height, GFX_FORMAT_A8);
    usage_ = GFX_USAGE_RENDERTARGET;
    mipLevels_ = 1;
    withDepth_ = false;
    useOwnClearColour_ = true;
    clearColour_ = 0;
}

// Looks straight down: world x goes to screen x, world z to screen y with its sign turned, and
// height to depth. With a centre of 100 and a size of 200, x = 200 lands on 2 * 200 / 200 - 1 = 1,
// the right edge. Depth is 0.5 - 0.0005 * y, so heights from 1000 down to -1000 cover 0 to 1.
// Neither size may be 0.
GfxMatrix ProcRenderTarget::orthoProjection(const OrthoArea& area)
{
    GfxMatrix p;
    p.m = {2.0f / area.sizeX, 0.0f, 0.0f, 0.0f,
        0.0f, 0.0f, -0.0005f, 0.0f,
        0.0f, -2.0f / area.sizeZ, 0.0f, 0.0f,
        -2.0f * area.centreX / area.sizeX, 2.0f * area.centreZ / area.sizeZ, 0.5f, 1.0f};
    return p;
}

// Draws the render queue's contexts from above into this texture, which is made on the first call.
// False means there is no device or texture; a pass that could not begin still returns true.
bool ProcRenderTarget::renderSceneOrtho(PassContext& render, const OrthoArea& area)
{
    if (environment().device == nullptr)
        return false;
    if (texture2D() == nullptr) {
        format_ = GFX_FORMAT_A8R8G8B8;
        dynamic_ = true;
        mipLevels_ = 1;
        if (!create())
            return false;
    }
    if (!beginScene(true))
        return true;
    ShaderCore& shaders = render.shaders();
    shaders.resetState();
    ShaderGlobals& globals = shaders.globals();
    globals.view = GfxMatrix {};
    globals.viewInverse = GfxMatrix {};
    globals.projection = orthoProjection(area);
    // The view is left at the matrix default, so the projection alone serves as the combined
    // matrix. All four are written before restoreCameraMatrices is called.
    globals.viewProjection = globals.projection;
    shaders.restoreCameraMatrices();
    RenderQueue& queue = render.queue();
    // A pass that runs while the frame holds the bit must not unlock the frame.
    const bool wasLocked = queue.setLocked(true);
    // From above, with no camera: the contexts keep the last one's pose.
    FrameView ortho;
    ortho.pass = FramePass::ORTHO;
    queue.updateContexts(ortho);
    queue.renderContexts(area.centreX, area.centreZ, area.bottomHeight);
    (void)queue.setLocked(wasLocked);
    (void)endScene();
    return true;
}

// The same contract as the ortho pass, except that a missing texture is not created here. The
// casters are drawn between beginScene and endScene, over a cleared target.
bool ProcRenderTarget::renderShadowCasters(SceneShadows& shadows, const FrameView& view)
{
    if (texture2D() == nullptr || environment().device == nullptr)
        return false;
    if (!beginScene(true))
        return true;
    shadows.drawCasters(view);
    (void)endScene();
    return true;
}

// Works on the device directly, without the surface renderer, so it also serves targets that are
// not drawable.
void ProcRenderTarget::clearToBlack()
{
    platform::GfxDevice* device = environment().device;
    platform::GfxSurface* surface = texture2D() ? texture2D()->surfaceLevel(0) : nullptr;
    if (device == nullptr || surface == nullptr)
        return;
    // The previous target and viewport are put back even when a step in between fails. The target
    // goes first, because in Direct3D 9 setting a render target resets the viewport.
    platform::GfxSurface* const target = device->renderTarget(0);
    const platform::GfxViewport viewport = device->viewport();
    const platform::GfxViewport whole{0, 0, width(), height(), 0.0f, 1.0f};
    if (platform::gfxSucceeded(device->setRenderTarget(0, surface)) &&
        platform::gfxSucceeded(device->setViewport(whole)))
        (void)device->clear(0, nullptr, platform::GFX_CLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    (void)device->setRenderTarget(0, target);
    (void)device->setViewport(viewport);
}

} // namespace kv
