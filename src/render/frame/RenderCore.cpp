#include "render/frame/RenderCore.h"

#include "core/file/FilePath.h"
#include "core/log/Logger.h"
#include "core/math/ScreenTransforms.h"
#include "core/resource/FontData.h"
#include "render/resource/movie/MovieDataManager.h"
#include "core/resource/ResourceContext.h"
#include "core/settings/IniVariable.h"
#include "core/settings/SettingsAccess.h"
#include "core/thread/SpinLock.h"
#include "core/time/CurrentTime.h"
#include "core/time/TimeCore.h"
#include "render/frame/RenderHost.h"
#include "render/frame/RenderLayer2D.h"
#include "render/pass/RenderScene.h"
#include "render/frame/RenderSceneServices.h"
#include "render/frame/SceneKindManagers.h"
#include "render/device/VideoCore.h"
#include "render/pass/batch/DXPrimitiveBatch.h"
#include "render/pass/batch/RenderSharedObjects.h"
#include "render/device/mesh/BufferDevice.h"
#include "render/device/mesh/DXStreamDeclarations.h"
#include "render/pass/queue/RenderQueue.h"
#include "render/resource/shader/ShaderCore.h"
#include "render/device/state/DeviceStateCache.h"
#include "render/pass/target/ProcRenderTargets.h"
#include "render/pass/target/RenderTextures.h"
#include "render/resource/texture/TextureManager.h"
#include "render/resource/texture/TextureRef.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>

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
    frameLayers_ = std::make_unique<FrameLayerTable>();
    declarations_ = std::make_unique<DXStreamDeclarations>();
    queue_ = std::make_unique<RenderQueue>(*this);
    stateCache_ = std::make_unique<DeviceStateCache>(*declarations_);
    shaders_ = std::make_unique<ShaderCore>();
    shaders_->useStateCache(stateCache_.get());
    SceneKindManagers& kinds = host_.sceneKindManagers();
    lights_ = kinds.makeLights(resources_);
    models_ = kinds.makeModels(resources_);
    sprites_ = kinds.makeSprites(resources_);
    // Movie textures hand their instances back when they go, so the movie
    // manager outlives the texture manager.
    movies_ = std::make_unique<MovieDataManager>(resources_);
    SceneKindDataManager particles = kinds.makeParticles(resources_);
    particleData_ = particles.data;
    particles_ = std::move(particles.entries);
    scenes_ = kinds.makeScenes(resources_);
    textures_ = std::make_unique<TextureManager>(resources_, TEXTURE_UNREFERENCED_DELAY);
    textures_->setMovies(movies_.get());
    movies_->setTextureTracking(textures_.get());
    textures_->useTargetServices(this);
    fonts_ = std::make_unique<FontData>(resources_);
    renderTextures_ = std::make_unique<RenderTextures>();
    SceneKindDataManager rainMaps = kinds.makeRainMaps(resources_);
    sharedObjects_ = std::make_unique<RenderSharedObjects>(*this, std::move(rainMaps.entries), *rainMaps.data);
    if (layer2D_)
        layer2D_->initialize(*this);
    deviceAllocated_ = false;
    postProcessing_ = 0;
    frameCounter_ = 0;
    lastRefreshTime_ = -1.0;
}

void RenderCore::destroyMembers()
{
    // Not the reverse of their making: the 2D items and the renderer's
    // references let go of their textures before the texture manager goes.
    sharedObjects_.reset();
    if (layer2D_)
        layer2D_->release();
    layer2D_.reset();
    sprites_.reset();
    models_.reset();
    particleData_ = nullptr;
    particles_.reset();
    scenes_.reset();
    if (renderTextures_)
        renderTextures_->release();
    renderTextures_.reset();
    fonts_.reset();
    if (movies_)
        movies_->setTextureTracking(nullptr);
    textures_.reset();
    movies_.reset();
    lights_.reset();
    queue_.reset();
    shaders_.reset();
    if (declarations_)
        declarations_->release();
    declarations_.reset();
    stateCache_.reset();
    frameLayers_.reset();
}

bool RenderCore::initialize()
{
    textures_->registerProcedural();
    registerRenderTargets(*textures_);
    if (!video_.device().initialize())
        return logger().error("Can't initialize video device");
    if (!initializeDevice())
        return logger().error("Can't initialize render device");
    // Particle data loads on demand: nothing to fail here.
    (void)particleData_->preload();
    if (sharedObjects_->skyDome().build())
        (void)sharedObjects_->rainMapData().preload(); // loads on demand too
    readSettings(host_.renderSettings());
    return true;
}

bool RenderCore::initializeDevice()
{
    VideoDevice& device = video_.device();
    if (!device.hasDevice())
        return false;
    stateCache_->reset(device.gfxDevice(), device.currentSettings().details == 0);
    stateCache_->applyDefaults(device.currentSettings().aa > 0);
    if (layer2D_)
        layer2D_->loadConsoleBackground();
    frameLayers_->clear(layer2D_.get());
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
    // Without declarations nothing can be drawn; the rest is still made so
    // that a release finds everything in its usual state.
    const bool declared = declarations_->allocate(device, video.isLowDetail());
    if (layer2D_) {
        if ((layer2D_->flags() & RenderLayer2D::FLAG_DEVICE_OBJECTS) != 0)
            logger().error("Can't allocate stillframe twice");
        else
            (void)layer2D_->allocateDevice(); // logged; the layer draws nothing without its quad
    }
    // The targets are made on the device with its settings.
    textures_->useDevice(device, video.currentSettings(), (host_.debugFlags() & RENDER_DEBUG_RESOURCE_LOG) != 0);
    allocateRenderTargets();
    // The device-data textures dropped with the last device are made now
    // (the rest follow with the render data); one that fails is logged and
    // left out.
    (void)textures_->loadReferenced(false, false);
    // The device may be one made again, which the cache knows nothing of.
    stateCache_->reset(device, video.currentSettings().details == 0);
    stateCache_->applyDefaults(video.currentSettings().aa > 0);
    deviceAllocated_ = declared;
    // A device made again shows nothing of the last picture.
    redrawGate_.forget();
    return declared;
}

void RenderCore::allocateRenderTargets()
{
    const RenderTargetSettings settings = targetSettings();
    // A target that cannot be made is logged by the targets; the others go on.
    (void)renderTextures_->allocateScreenshotTarget(*textures_);
    (void)renderTextures_->allocatePostTargets(*textures_, settings);
    (void)renderTextures_->allocateReflection(*textures_, settings);
    (void)renderTextures_->allocateShadowTargets(*textures_, settings);
}

RenderTargetSettings RenderCore::targetSettings() const
{
    const VideoSettings& video = video_.currentSettings();
    RenderTargetSettings settings;
    settings.details = video.details;
    settings.quality = video.quality;
    settings.shadows = video.shadows;
    settings.water = video.water;
    settings.waterReflection = video.waterReflection;
    settings.ppBloom = video.pp_bloom;
    settings.ppDepth = video.pp_depth;
    settings.backBufferShift = settings_.HDR_BB_downscale_power;
    settings.depthShift = settings_.HDR_depth_downscale_power;
    settings.bloomShift = settings_.HDR_bloom_downsample_power;
    settings.shadowMaxWidth = settings_.shadowTextureMaxWidth;
    settings.shadowMaxHeight = settings_.shadowTextureMaxHeight;
    settings.shadowSoftMax = settings_.shadowSoftTextureMax;
    return settings;
}

void RenderCore::prepareSceneRender(const FrameView& view)
{
    if (view.cameraMode == RENDER_CAMERA_MODE_STILLFRAME)
        return;
    shaders_->resetState();
    queue_->loadContextData(view);
}

uint32_t RenderCore::targetClearColour() const
{
    return video_.device().clearColour();
}

void RenderCore::unbindStageTextures()
{
    shaders_->unbindTextures();
}

void RenderCore::restoreGammaRamp()
{
    video_.device().restoreGammaRamp();
}

bool RenderCore::renderSplash()
{
    // A key without a value names no file: the import fails and there is no splash.
    const IniVariable* key = findSetting(host_.renderSettings(), "game", "splash");
    const std::string file = key ? key->value() : std::string(DEFAULT_SPLASH);
    if (!textures_->registerExternal(file, true))
        return true;
    if (!layer2D_)
        return true;
    if ((layer2D_->flags() & RenderLayer2D::FLAG_DEVICE_OBJECTS) == 0 && !layer2D_->allocateDevice())
        return false;
    RenderLayerItem* item = layer2D_->find(SPLASH_ITEM);
    if (!item)
        item = layer2D_->create(SPLASH_ITEM);
    if (!item)
        return false;
    item->clearFlags(RenderLayerItem::PLACED_CLEAR_FLAGS);
    // The texture goes by its file's name without the extension.
    FilePath texture(file);
    texture.removeExtension();
    const std::string name = texture.empty() ? std::string() : texture.component(texture.count() - 1);
    (void)item->loadImage(name.c_str()); // logged; the item then shows nothing
    item->setRectangle(0.0f, 0.0f, VIRTUAL_SCREEN_WIDTH, VIRTUAL_SCREEN_HEIGHT);
    (void)declarations_->allocate(video_.device().gfxDevice(), video_.device().isLowDetail());
    const bool rendered = renderInterfaceOnly();
    layer2D_->deleteByName(SPLASH_ITEM);
    return rendered;
}

bool RenderCore::renderInterfaceOnly()
{
    VideoDevice& device = video_.device();
    // What this presents is not the frame's picture.
    redrawGate_.forget();
    if (!device.beginScene())
        return false;
    if (layerInitialized())
        layer2D_->render(0);
    return device.endScene();
}

void RenderCore::updateResources(const CurrentTime& time)
{
    if (textures_->updateCache(time) > 0)
        forgetStageTextures();
    models_->sweep();
    sprites_->sweep();
    movies_->sweep();
    particles_->sweep();
    scenes_->sweep();
    movies_->playAll(time);
}

void RenderCore::forgetStageTextures()
{
    // A new texture may be made where an unloaded one was; the stages must
    // not take it for the one they hold.
    shaders_->unbindTextures();
    shaders_->stateBlock().reset();
}

bool RenderCore::layerInitialized() const
{
    return layer2D_ && (layer2D_->flags() & RenderLayer2D::FLAG_INITIALIZED) != 0;
}

TextureBindContext RenderCore::textureBinding()
{
    return {*textures_, shaders_->textureBindings(), *stateCache_, video_.device()};
}

BufferDevice RenderCore::batchBufferDevice()
{
    return bufferDeviceOf(video_.device());
}

void RenderCore::bindTexture(TextureRef& texture, int32_t stage)
{
    // An item that shows a target of the full-screen passes (the bloom, the
    // depth of field) draws a copy of the screen back over the screen.
    if (dynamic_cast<const ProcHDR*>(texture.currentHandler()))
        texture.bindOverScreen(textureBinding(), 0, stage);
    else
        texture.bind(textureBinding(), 0, stage, false);
}

DXPrimitiveBatch& RenderCore::batch()
{
    return sharedObjects_->batch();
}

void RenderCore::commitForDraw(bool force)
{
    // Textures bound since the last draw go to their stages with the blocks'
    // states, in stage order. The marks are read eight at a time: most draws
    // bind one texture or none.
    TextureBindings& bindings = shaders_->textureBindings();
    static_assert(sizeof(bool) == 1 && TextureBindings::STAGE_COUNT % 8 == 0);
    // A mark's stage is its byte's place in memory order, the low byte first.
    static_assert(std::endian::native == std::endian::little);
    for (int32_t first = 0; first < TextureBindings::STAGE_COUNT; first += 8) {
        uint64_t marks = 0;
        std::memcpy(&marks, bindings.dirty.data() + first, sizeof(marks));
        while (marks != 0) {
            const int32_t stage = first + std::countr_zero(marks) / 8;
            shaders_->stateBlock().setTexture(stage, bindings.textures[static_cast<size_t>(stage)]);
            marks &= ~(uint64_t {0xFF} << ((stage - first) * 8));
        }
    }
    bindings.dirty.fill(false);
    shaders_->stateBlock().apply(*stateCache_, shaders_->alphaReferences());
    shaders_->commitPrograms(force);
    stateCache_->commit();
}

bool RenderCore::allocateRenderData(bool)
{
    // A texture that fails is logged and left out.
    (void)textures_->loadReferenced(true, false);
    if (layer2D_ && (layer2D_->flags() & RenderLayer2D::FLAG_TEXTURES_RESTORED) == 0)
        (void)layer2D_->restoreDevice(); // an item whose texture is gone is logged and not drawn
    (void)restoreSceneDeviceData();
    // An entry that cannot be loaded is logged by its manager and not drawn.
    (void)models_->allocateReferenced();
    (void)sprites_->allocateReferenced();
    (void)particles_->allocateReferenced();
    if (RenderScene* scene = host_.currentRenderScene())
        scene->invalidateModels();
    return true;
}

bool RenderCore::restoreSceneDeviceData()
{
    RenderSceneServices& scene = host_.sceneServices();
    ResourceManagerCore& rain = sharedObjects_->rainMaps();
    // A cached sky keeps its buffers; otherwise the rain needs the dome's.
    if (!settings_.skyRenderCaching && !sharedObjects_->skyDome().allocate(batchBufferDevice()))
        return false;
    std::lock_guard<SpinLock> guard(host_.engineLock());
    return scene.allocateRainMaps(rain, batchBufferDevice());
}

void RenderCore::allocateTexturesAndMovies()
{
    // A texture that fails is logged and left out; loading goes on.
    (void)textures_->loadReferenced(true, true);
}

bool RenderCore::restoreRenderData()
{
    const bool allocated = allocateRenderData(true);
    if (allocated)
        allocateTexturesAndMovies();
    return allocated;
}

bool RenderCore::drawFrame(bool postProcessing)
{
    setPostProcessing(postProcessing ? 1 : 0);
    return renderFrame();
}

void RenderCore::deallocateRenderData()
{
    if ((host_.debugFlags() & RENDER_DEBUG_RESOURCE_LOG) != 0)
        logger().systemInfo("Deallocate render core data");
    shaders_->releaseDeviceObjects();
    models_->deallocateAll();
    sprites_->deallocateAll();
    movies_->deallocateAll();
    declarations_->release();
    sharedObjects_->skyDome().release();
    (void)batch().reset(); // no buffer yet is nothing to release
    host_.sceneServices().deallocateRainMaps(sharedObjects_->rainMaps());
    if (layer2D_) {
        layer2D_->releaseDevice();
        layer2D_->setFlags(layer2D_->flags() & ~(RenderLayer2D::FLAG_DEVICE_OBJECTS
            | RenderLayer2D::FLAG_TEXTURES_RESTORED));
    }
    textures_->releaseAll();
    textures_->useDevice(nullptr, video_.device().currentSettings(), textures_->environment().resourceLog);
    forgetStageTextures();
    // The buffers it named are gone.
    stateCache_->forgetBindings();
    deviceAllocated_ = false;
    redrawGate_.forget();
}

void RenderCore::resetManagerFlags()
{
    batch().clearState();
}

void RenderCore::releaseUnreferenced()
{
    textures_->releaseUnreferenced();
    models_->releaseUnreferenced();
    sprites_->releaseUnreferenced();
    movies_->releaseUnreferenced();
    particles_->releaseUnreferenced();
    scenes_->releaseUnreferenced();
    stateCache_->forgetBindings();
    forgetStageTextures();
}

void RenderCore::release()
{
    deallocateRenderData();
    if (layer2D_) {
        layer2D_->clearConsole();
        layer2D_->clear();
    }
    frameLayers_->clear(layer2D_.get());
    shaders_->releaseAll();
    lights_->clear();
    scenes_->clear();
    models_->clear();
    sprites_->clear();
    movies_->clear();
    particleData_->releaseAll();
    renderTextures_->release();
    sharedObjects_->skyDome().release();
    sharedObjects_->rainMapData().releaseAll();
    textures_->destroyAll();
    fonts_->clear();
    queue_->releaseLists();
}

void RenderCore::readSettings(const IniConfig& settings)
{
    settings_ = readRenderSection(settings);
    video_.setFixedViewAspect(settings_.fixed_aspect_ratio);
    shaders_->alphaReferences() = readAlphaReferences(settings);
    // The shifts of the post-processing targets: beyond 15 (or below 0) a
    // shift of a size means nothing.
    for (auto [key, power] : {std::pair {"HDR_BB_downscale_power", &settings_.HDR_BB_downscale_power},
             std::pair {"HDR_depth_downscale_power", &settings_.HDR_depth_downscale_power},
             std::pair {"HDR_bloom_downsample_power", &settings_.HDR_bloom_downsample_power}}) {
        const int32_t clamped = std::clamp(*power, 0, MAX_TARGET_SHIFT);
        if (clamped != *power)
            logger().warning("Render setting %s = %i is out of 0..%i; %i is used", key, *power, MAX_TARGET_SHIFT,
                clamped);
        *power = clamped;
    }
    shadowSettings_ = ShadowSettings::read(settings);
    settings_.shadowTextureMaxWidth = shadowSettings_.shadow_texture_max_width;
    settings_.shadowTextureMaxHeight = shadowSettings_.shadow_texture_max_height;
    settings_.shadowSoftTextureMax = shadowSettings_.shadow_soft_texture_max;
    settings_.debugShaderName = readTextSetting(settings, "debug", "debug_shader_name", std::string());
    if (layer2D_) {
        layer2D_->readConsoleSettings(settings);
        layer2D_->readConsoleBackgroundSettings(settings);
    }
    sharedObjects_->skyDome().readSkySettings(settings);
    host_.sceneServices().readRainSettings(settings);
    settings_.fixedWater = readFixedWaterSettings(settings);
    settings_.skyRenderCaching =
        readBoolSetting(settings, "render-cache", "enable_render_caching[CacheRenderTime_SKY]", true);
    settings_.meshRenderCaching =
        readBoolSetting(settings, "render-cache", "enable_render_caching[CacheRenderTime_MESH]", true);
    settings_.meshRenderCacheTime =
        readFloatSetting(settings, "render-cache", "render_cache_time[CacheRenderTime_MESH]", 30.0f);
}

} // namespace kv
