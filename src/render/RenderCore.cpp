#include "render/RenderCore.h"

#include "core/debug/StandInTrace.h"
#include "core/file/FilePath.h"
#include "core/log/Logger.h"
#include "core/path/PathSlot.h"
#include "core/path/PathTable.h"
#include "platform/time/Clock.h"
#include "render/DebugScenePicture.h"
#include "render/MeshChunkPreview.h"
#include "render/RenderHost.h"
#include "render/RenderLayer2D.h"
#include "render/TexturePreview.h"
#include "render/VideoCore.h"
#include "render/batch/DXPrimitiveBatch.h"
#include "render/batch/RenderSharedObjects.h"
#include "render/mesh/BufferDevice.h"
#include "render/mesh/DXStreamDeclarations.h"
#include "render/shader/ShaderCore.h"
#include "render/state/DeviceStateCache.h"
#include "render/texture/RenderTextures.h"
#include "render/texture/TextureManager.h"
#include "render/texture/TextureRef.h"

#include <cmath>
#include <string>

namespace kv {

RenderCore::RenderCore(VideoCore& video, RenderHost& host, ResourceContext& resources,
    std::unique_ptr<RenderLayer2D> layer2D)
    : video_(video), host_(host), resources_(resources), layer2D_(std::move(layer2D))
{
    createMembers();
}

RenderCore::~RenderCore()
{
    destroyMembers();
}

void RenderCore::createMembers()
{
    declarations_ = std::make_unique<DXStreamDeclarations>();
    stateCache_ = std::make_unique<DeviceStateCache>(*declarations_);
    shaders_ = std::make_unique<ShaderCore>();
    shaders_->useStateCache(stateCache_.get());
    textures_ = std::make_unique<TextureManager>(resources_, TEXTURE_UNREFERENCED_DELAY);
    renderTextures_ = std::make_unique<RenderTextures>();
    sharedObjects_ = std::make_unique<RenderSharedObjects>(*this, resources_);
    if (layer2D_)
        layer2D_->initialize(*this);
    deviceAllocated_ = false;
    mirrorPass_ = false;
    postProcessing_ = false;
    frameCounter_ = 0;
    lastRefreshTime_ = -1.0;
}

void RenderCore::destroyMembers()
{
    // The stand-in's device objects go before the members they draw through;
    // the references before the handlers they are attached to.
    if (layer2D_)
        layer2D_->release();
    layer2D_.reset();
    sharedObjects_.reset();
    texturePreview_.reset();
    if (renderTextures_)
        renderTextures_->release();
    renderTextures_.reset();
    textures_.reset();
    preview_.reset();
    picture_.reset();
    shaders_.reset();
    if (declarations_)
        declarations_->release();
    declarations_.reset();
    stateCache_.reset();
}

bool RenderCore::initialize()
{
    if (!video_.device().initialize())
        return logger().error("Can't initialize video device");
    if (!initializeDevice())
        return logger().error("Can't initialize render device");
    textures_->registerProcedural();
    TexturePreview::registerExternal(*textures_);
    return true;
}

bool RenderCore::initializeDevice()
{
    VideoDevice& device = video_.device();
    if (!device.hasDevice())
        return false;
    stateCache_->reset(device.gfxDevice(), device.currentSettings().details == 0);
    stateCache_->applyDefaults(device.currentSettings().aa > 0);
    // Without its programs the frame still runs (the passes find none); the
    // reason is logged.
    (void)shaders_->initialize(host_.renderPaths(), device.lowEnd() || device.currentSettings().details == 0,
        (host_.debugFlags() & RENDER_DEBUG_RESOURCE_LOG) != 0);
    return true;
}

bool RenderCore::allocate_device()
{
    VideoDevice& video = video_.device();
    platform::GfxDevice* device = video.gfxDevice();
    if (!device)
        return false;
    // A declaration that cannot be made leaves its formats undrawable; the
    // renderer's other device objects go on.
    (void)declarations_->allocate(device, video.isLowDetail());
    picture_.reset();
    // A game without a shader package has no picture to show.
    const std::string package = host_.renderPaths().get(PATH_SHADER_PACKAGE);
    if (fileExists(package)) {
        auto picture = std::make_unique<DebugScenePicture>();
        if (picture->create(*device, package))
            picture_ = std::move(picture);
        else
            logger().error("No debug scene picture from the shader package [%s]", package.c_str());
    }
    textures_->useDevice(device, video.currentSettings(), (host_.debugFlags() & RENDER_DEBUG_RESOURCE_LOG) != 0);
    if (!preview_) {
        preview_ = std::make_unique<MeshChunkPreview>();
        (void)preview_->load(host_);
    }
    if (!texturePreview_) {
        texturePreview_ = std::make_unique<TexturePreview>();
        (void)texturePreview_->allocate(*textures_);
    }
    // The device-data textures dropped with the last device are made now
    // (the rest follow with the textures and movies); one that fails is
    // logged and left out.
    (void)textures_->loadReferenced(false, false);
    // A shape that cannot be allocated is not drawn; the frame goes on.
    (void)preview_->allocate(bufferDeviceOf(video));
    // Without its quad the 2D layer still draws its items (logged).
    if (layer2D_ && layer2D_->allocateDevice())
        (void)layer2D_->restoreDevice(); // an item whose texture is gone is logged and not drawn
    // The device may be one made again, which the cache knows nothing of.
    stateCache_->reset(device, video.currentSettings().details == 0);
    stateCache_->applyDefaults(video.currentSettings().aa > 0);
    deviceAllocated_ = true;
    return true;
}

void RenderCore::updateResources(const CurrentTime& time)
{
    traceStandIn("render resources");
    if (textures_->updateCache(time) > 0)
        forgetStageTextures();
}

void RenderCore::forgetStageTextures()
{
    // A new texture may be made where an unloaded one was; the stages must
    // not take it for the one they hold.
    shaders_->unbindTextures();
    shaders_->stateBlock().reset();
}

BufferDevice RenderCore::batchBufferDevice()
{
    return bufferDeviceOf(video_.device());
}

void RenderCore::bindTexture(TextureRef& texture, int32_t stage)
{
    texture.bind(*this, 0, stage, false);
}

DXPrimitiveBatch& RenderCore::batch()
{
    return sharedObjects_->batch();
}

bool RenderCore::render2DLayer()
{
    const bool initialized = layer2D_ && (layer2D_->flags() & RenderLayer2D::FLAG_INITIALIZED) != 0;
    if (initialized)
        layer2D_->render(1);
    batch().endPass();
    if (initialized)
        layer2D_->render(0);
    return true;
}

void RenderCore::commitForDraw(bool force)
{
    // Textures bound since the last draw go to their stages with the blocks' states.
    TextureBindings& bindings = shaders_->textureBindings();
    for (int32_t stage = 0; stage < TextureBindings::STAGE_COUNT; ++stage) {
        const auto index = static_cast<size_t>(stage);
        if (bindings.dirty[index])
            shaders_->stateBlock().setTexture(stage, bindings.textures[index]);
        bindings.dirty[index] = false;
    }
    shaders_->stateBlock().apply(*stateCache_, shaders_->alphaReferences());
    shaders_->commitPrograms(force);
    stateCache_->commit();
}

bool RenderCore::renderFrame()
{
    traceStandIn("render");
    VideoDevice& device = video_.device();
    if (!device.checkDevice())
        return false;
    // Device objects that cannot be made are not drawn; the frame goes on.
    if (!deviceAllocated_)
        (void)allocate_device();
    if (!device.beginScene())
        return false;
    frameCounter_ = (frameCounter_ + 1) % 1000;
    if (showPicture_ && picture_) {
        // One turn of the cube every eight seconds of real time.
        const platform::Clock& clock = host_.renderClock();
        const double seconds = static_cast<double>(clock.counter()) / static_cast<double>(clock.frequency());
        // A picture that fails to draw leaves the cleared view; the next frame tries again.
        (void)picture_->drawInScene(static_cast<float>(std::fmod(seconds, 8.0) / 8.0 * 6.283185307179586));
        // The picture sets its states on the device itself.
        stateCache_->forget();
    }
    // A shape that fails to draw leaves the view as it is; the next frame tries again.
    if (preview_) {
        (void)preview_->draw(*this);
        if (texturePreview_) {
            const platform::Clock& clock = host_.renderClock();
            const double seconds = static_cast<double>(clock.counter()) / static_cast<double>(clock.frequency());
            (void)texturePreview_->draw(*this, *preview_, seconds);
        }
    }
    render2DLayer();
    return true;
}

bool RenderCore::captureFrame(ImageBuffer& out, int32_t width, int32_t height)
{
    VideoDevice& device = video_.device();
    return renderFrame() && device.suspendScene() && device.readBackBuffer(out, width, height);
}

bool RenderCore::allocateRenderData(bool)
{
    traceStandIn("render: allocate render data");
    return true;
}

void RenderCore::deallocateRenderData()
{
    (void)batch().reset(); // no buffer yet is nothing to release
    if (layer2D_)
        layer2D_->releaseDevice();
    shaders_->releaseDeviceObjects();
    declarations_->release();
    picture_.reset();
    if (preview_)
        preview_->release();
    textures_->releaseAll();
    textures_->useDevice(nullptr, video_.device().currentSettings(), textures_->environment().resourceLog);
    forgetStageTextures();
    // The buffers it named are gone.
    stateCache_->forgetBindings();
    deviceAllocated_ = false;
}

void RenderCore::release()
{
    if (layer2D_)
        layer2D_->clear();
    deallocateRenderData();
    shaders_->releaseAll();
    preview_.reset();
    texturePreview_.reset();
    renderTextures_->release();
    textures_->destroyAll();
}

void RenderCore::finalizeSceneResources()
{
    traceStandIn("render: finalize scene resources");
}

bool RenderCore::restoreSceneDeviceData()
{
    traceStandIn("render: restore device data");
    return true;
}

void RenderCore::releaseUnreferencedResources()
{
    traceStandIn("render: release unreferenced");
    textures_->releaseUnreferenced();
    stateCache_->forgetBindings();
    shaders_->unbindTextures();
}

void RenderCore::allocateTexturesAndMovies()
{
    traceStandIn("render: allocate textures and movies");
    // A texture that fails is logged and left out; loading goes on.
    (void)textures_->loadReferenced(true, true);
}

void RenderCore::readSettings(const IniConfig& settings)
{
    traceStandIn("settings: render core");
    shaders_->alphaReferences() = readAlphaReferences(settings);
}

} // namespace kv
