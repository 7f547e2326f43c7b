/*
 * Implements the render targets that are registered by name: depth, rain map, post-processing and
 * shadow, mirror, and the screenshot pair. Constructors set a format, a size and flags; the
 * texture comes from load(), which settles usage, pool and level count and then calls create(), or
 * createFromMemory() for a stored picture. The mirror and screenshot passes run between
 * beginScene() and endScene(), hold the render queue's lock while the contexts take the pass's
 * view, and draw the scene through a PassViewDrawer. registerRenderTargets() builds the set and
 * moves it into the texture manager.
 */
#include "render/pass/target/ProcRenderTargets.h"
#include "render/pass/target/ProcStillPicture.h"
#include "render/resource/texture/TextureManager.h"

#include "core/image/PngImage.h"
#include "core/log/Logger.h"
#include "core/session/SaveGame.h"
#include "core/stream/MemoryStream.h"
#include "core/time/CurrentTime.h"
#include "render/pass/FrameView.h"
#include "render/pass/RenderViewDrawer.h"
#include "render/pass/PassContext.h"
#include "render/pass/RenderScene.h"
#include "render/device/VideoCore.h"
#include "render/resource/movie/MovieDataManager.h"
#include "render/pass/batch/DXPrimitiveBatch.h"
#include "render/pass/queue/RenderQueue.h"
#include "render/resource/texture/TextureSaver.h"

namespace kv {

using namespace platform;

namespace {

// Size not given yet: the renderer's references size the target.
constexpr int32_t UNSIZED = -1;

} // namespace

ProcDepth::ProcDepth(const TextureEnvironment& environment)
    : ProcRenderTarget(environment, "procdepth", GFX_FORMAT_A8R8G8B8, 256, 256)
{
    withDepth_ = true;
    // clearColour_ stays at the base's 0, so a pass clears to that rather than to the renderer's
    // colour.
    useOwnClearColour_ = true;
}

bool ProcDepth::load()
{
    if (refuseSecondLoad())
        return false;
    // Replaces the constructor's 256 by 256. Without a device there are no parameters and the size
    // stays as it was.
    if (const GfxPresentParameters* parameters = backBuffer())
        setSize(parameters->backBufferWidth, parameters->backBufferHeight);
    usage_ = GFX_USAGE_RENDERTARGET;
    format_ = GFX_FORMAT_A8R8G8B8;
    mipLevels_ = 1;
    pool_ = GFX_POOL_DEFAULT;
    dynamic_ = false;
    if (!create())
        return logger().error("Cant allocate procedure texture [%s]", name().c_str());
    return true;
}

ProcRainMap::ProcRainMap(const TextureEnvironment& environment)
    : ProcRenderTarget(environment, "procrainmap", GFX_FORMAT_A8R8G8B8, 256, 256)
{
    withDepth_ = true;
    useOwnClearColour_ = true;
    clearColour_ = 0;
    usage_ = GFX_USAGE_RENDERTARGET;
}

bool ProcRainMap::load()
{
    if (refuseSecondLoad())
        return false;
    // The size is not touched here: it is the one from setSegmentSize(), or 256 by 256 if that was
    // not called.
    usage_ = GFX_USAGE_RENDERTARGET;
    format_ = GFX_FORMAT_A8R8G8B8;
    mipLevels_ = 1;
    pool_ = GFX_POOL_DEFAULT;
    if (!create())
        return logger().error("Cant allocate procedure texture [%s]", name().c_str());
    return true;
}

void ProcRainMap::setSegmentSize(int32_t width, int32_t height)
{
    resize(width, height, GFX_FORMAT_A8R8G8B8);
}

ProcHDR::ProcHDR(const TextureEnvironment& environment, std::string name)
    : ProcHDR(environment, std::move(name), false)
{
}

// Leaves the format unknown and both sides at -1, so a setup call has to come before load().
ProcHDR::ProcHDR(const TextureEnvironment& environment, std::string name, bool withDepth)
    : ProcRenderTarget(environment, std::move(name), GFX_FORMAT_UNKNOWN, UNSIZED, UNSIZED)
{
    withDepth_ = withDepth;
}

bool ProcHDR::load()
{
    if (refuseSecondLoad())
        return false;
    usage_ = GFX_USAGE_RENDERTARGET;
    if (width() <= 0 || height() <= 0)
        return logger().error("Setup texture [%s] first. Fail allocate", name().c_str());
    // A format chosen by the sizing, such as the A8 of setupShadow(), is kept; an unknown one is
    // taken from the back buffer and stays in the field for later loads.
    if (format_ == GFX_FORMAT_UNKNOWN) {
        if (const GfxPresentParameters* parameters = backBuffer())
            format_ = parameters->backBufferFormat;
    }
    pool_ = GFX_POOL_DEFAULT;
    dynamic_ = false;
    mipLevels_ = 1;
    if (!create())
        return logger().error("Cant allocate procedure texture [%s]", name().c_str());
    return true;
}

ProcMirror::ProcMirror(const TextureEnvironment& environment) : ProcHDR(environment, "procmirror", true) {}

// Arms one mirror pass. A second call before render() overwrites the first, so the last plane set
// is the one drawn.
void ProcMirror::setPlane(const std::array<float, 3>& point, const std::array<float, 3>& normal)
{
    planePoint_ = point;
    planeNormal_ = normal;
    planePending_ = true;
}

bool ProcMirror::render(PassContext& render, const FrameView& frame)
{
    if (texture2D() == nullptr)
        return false;
    if (!planePending_)
        return true;
    // Cleared before beginScene(), so a pass that cannot begin is not tried again until setPlane()
    // is called anew.
    planePending_ = false;
    if (!beginScene(true))
        return true;
    if (frame.scene != nullptr) {
        RenderScene& scene = *frame.scene;
        // Shared by beginMirrorView() and endMirrorView(), so both work with the same moment.
        const CurrentTime time(*frame.clocks, -1.0);
        RenderQueue& queue = render.queue();
        // A pass that runs while the frame holds the bit must not unlock the frame.
        const bool wasLocked = queue.setLocked(true);
        VideoDevice& device = render.video().device();
        platform::GfxPlane plane {};
        if (scene.beginMirrorView(planePoint_, planeNormal_, time, plane)) {
            (void)device.setClipPlane(&plane); // a refused plane draws the pass unclipped
            // A copy, so the frame's own view keeps its pass and camera. The camera is read here
            // because beginMirrorView() has by now moved it below the plane; without a current
            // camera the copy keeps the frame's.
            FrameView view = frame;
            view.pass = FramePass::MIRROR;
            if (const RenderCamera* camera = scene.currentCamera()) {
                view.hasCamera = true;
                view.camera = *camera;
            }
            queue.updateContexts(view);
            PassViewDrawer drawer(render, view);
            // The camera's own kind; in Stillframe the target stays cleared.
            (void)scene.renderView(drawer, RENDER_CAMERA_KIND_BY_MODE, CurrentTime(*frame.clocks, -1.0));
            // Undoes the set-up in two steps: the camera goes back, then the clip plane is turned
            // off, or later draws would still be clipped.
            scene.endMirrorView(time);
            (void)device.setClipPlane(nullptr); // without a device there is nothing to turn off
        }
        (void)queue.setLocked(wasLocked);
    }
    (void)endScene();
    return true;
}

ProcScreenShotExport::ProcScreenShotExport(const TextureEnvironment& environment, std::string name)
    : ProcRenderTarget(environment, std::move(name), GFX_FORMAT_X8R8G8B8, SaveGame::screenshotWidth(),
          SaveGame::screenshotHeight())
{
    // Holds until load(), which moves the target to the default pool together with the
    // render-target usage.
    pool_ = GFX_POOL_MANAGED;
    withDepth_ = true;
}

bool ProcScreenShotExport::load()
{
    if (texture() != nullptr)
        return logger().systemError("Can't twice allocate %s texture", name().c_str());
    // Read again on each load, so a screenshot size changed since construction takes effect.
    setSize(SaveGame::screenshotWidth(), SaveGame::screenshotHeight());
    usage_ = GFX_USAGE_RENDERTARGET;
    format_ = GFX_FORMAT_X8R8G8B8;
    mipLevels_ = 1;
    pool_ = GFX_POOL_DEFAULT;
    dynamic_ = false;
    if (!create())
        return logger().systemError("Cant allocate procedure texture [%s]", name().c_str());
    clearToBlack();
    return true;
}

bool ProcScreenShotExport::readPicture(ImageBuffer& out)
{
    GfxDevice* device = environment().device;
    MemoryStream png;
    if (device == nullptr || texture2D() == nullptr || !TextureSaver::saveToPng(*device, *texture2D(), png))
        return logger().error("Can't save screen shoot to file in memory");
    // Done after the save has worked: a failure above leaves the caller's picture as it was, while
    // a decoding failure comes when the old one is already gone.
    out.release();
    PngImage decoded;
    // The reader has logged why it failed.
    return png.setPosition(0) == 0 && readPng(png, decoded) && decoded.toImage(out, false, false);
}

bool ProcScreenShotExport::renderScreenshot(PassContext& render, const FrameView& view, bool drawLayer)
{
    if (texture2D() == nullptr)
        return logger().error("Can't render screenshot: RT texture [%s] not allocated", name().c_str());
    if (environment().device == nullptr)
        return false;
    if (!beginScene(true))
        return true;
    RenderQueue& queue = render.queue();
    // A pass that runs while the frame holds the bit must not unlock the frame.
    const bool wasLocked = queue.setLocked(true);
    // Runs whether or not there is a scene to draw, so the contexts hold this view even when the
    // layer is the whole picture.
    queue.updateContexts(view);
    const bool scene = view.hasCamera && view.scene != nullptr;
    if (scene) {
        PassViewDrawer drawer(render, view);
        (void)view.scene->renderView(drawer, view.cameraKind, CurrentTime(*view.clocks, -1.0));
    }
    (void)queue.setLocked(wasLocked);
    // Drawn last, so it lies over the scene. With a camera, a scene and drawLayer false the scene
    // stands alone; with no camera the layer is drawn even if drawLayer is false.
    if (drawLayer || !scene)
        render.drawStillFrameLayer();
    (void)endScene();
    return true;
}

ProcScreenShotImport::ProcScreenShotImport(const TextureEnvironment& environment, std::string name)
    : ProcRenderTarget(environment, std::move(name), GFX_FORMAT_X8R8G8B8, SaveGame::screenshotWidth(),
          SaveGame::screenshotHeight())
{
    pool_ = GFX_POOL_MANAGED;
    withDepth_ = true;
}

bool ProcScreenShotImport::load()
{
    // No stored picture shown yet: nothing to make, and nothing failed.
    if (!image_.hasPixels())
        return true;
    // The image's own buffer serves as the TGA file, so its header must be written before
    // fileBytes() is handed over.
    image_.writeTgaHeader();
    usage_ = 0;
    pool_ = GFX_POOL_MANAGED;
    dynamic_ = false;
    mipLevels_ = 1;
    return createFromMemory(image_.fileBytes(), static_cast<size_t>(image_.fileSize()), LOAD_FLAGS);
}

bool ProcScreenShotImport::setImage(const ImageBuffer& picture)
{
    // Comes before image_ is overwritten. If the copy then fails, load() is not reached and no new
    // texture is made.
    release();
    if (!image_.copyAsRGB(picture))
        return false;
    return load();
}

void registerRenderTargets(TextureManager& textures)
{
    const TextureEnvironment& environment = textures.environment();
    // The array owns the targets until the loop moves them out. No load() is called here, so
    // textures are made later, when a target is sized and attached.
    std::unique_ptr<DXTextureHandler> targets[] = {
        std::make_unique<ProcScreenShotExport>(environment, "procsavescreenshot"),
        std::make_unique<ProcScreenShotImport>(environment, "procsavescreenshot0"),
        std::make_unique<ProcScreenShotImport>(environment, "procsavescreenshot1"),
        std::make_unique<ProcScreenShotImport>(environment, "procsavescreenshot2"),
        std::make_unique<ProcScreenShotImport>(environment, "procsavescreenshot3"),
        std::make_unique<ProcDepth>(environment),
        std::make_unique<ProcHDR>(environment, "prochdr1"),
        std::make_unique<ProcHDR>(environment, "prochdr2"),
        std::make_unique<ProcHDR>(environment, "prochdr3"),
        std::make_unique<ProcHDR>(environment, "prochdr4"),
        std::make_unique<ProcHDR>(environment, "prochdr5"),
        std::make_unique<ProcHDR>(environment, "procpoissondof"),
        std::make_unique<ProcHDR>(environment, "procshadow1"),
        std::make_unique<ProcHDR>(environment, "procshadow2"),
        std::make_unique<ProcMirror>(environment),
        std::make_unique<ProcStillPicture>(environment),
        std::make_unique<ProcRainMap>(environment),
    };
    // A name already taken keeps its handler; the new target is dropped.
    for (std::unique_ptr<DXTextureHandler>& target : targets)
        (void)textures.insert(std::move(target));
}

} // namespace kv
