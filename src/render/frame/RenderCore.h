// The renderer's root: it owns what every drawing path shares (the vertex
// declarations, the render queue, the device state cache, the shader core,
// the render-side data managers, the texture manager, fonts, the renderer's
// own textures, the primitive batch with the sky and rain objects, and the
// 2D layer) and drives their life: made with the game core, set up after
// the device is made, the device objects allocated and released around
// every device, the per-frame upkeep, the splash screen, the render
// settings, and the frame itself.
#pragma once

#include "render/device/DeviceClient.h"
#include "render/frame/FrameLayerTable.h"
#include "render/frame/FrameRedrawGate.h"
#include "render/resource/texture/TextureBindContext.h"
#include "render/frame/RenderLayer2D.h"
#include "render/device/RenderSettings.h"
#include "render/pass/CameraModes.h"
#include "render/pass/FrameView.h"
#include "render/pass/PassContext.h"
#include "render/pass/shadow/ShadowSettings.h"

#include <array>
#include <cstdint>
#include <memory>

namespace kv {

class CurrentTime;
class DataManager;
class DXPrimitiveBatch;
class DeviceStateCache;
class DXStreamDeclarations;
class FontData;
class ImageBuffer;
class IniConfig;
class MovieDataManager;
class ProcScreenShotExport;
class RenderHost;
class RenderQueue;
class RenderSharedObjects;
class RenderTextures;
class ResourceManagerCore;
struct RenderTargetSettings;
class ShaderCore;
class TextureManager;
class TimeCore;
class VideoCore;
struct ResourceContext;

class RenderCore final : public PassContext, public DeviceClient {
public:
    // Seconds a loaded texture nobody references stays loaded.
    static constexpr double TEXTURE_UNREFERENCED_DELAY = 15.0;
    // The frame counter runs 0..FRAME_COUNTER_LIMIT - 1.
    static constexpr int32_t FRAME_COUNTER_LIMIT = 1000;
    // Seconds of the fixed clock between two refreshes of the loaded models.
    static constexpr double MANAGER_REFRESH_PERIOD = 5.0;
    static constexpr const char* DEFAULT_SPLASH = "splash_screen.dds";
    static constexpr const char* SPLASH_ITEM = "splash";
    static constexpr const char* BLOOM_ITEM = "hdr_effect_bloom";
    static constexpr const char* DEPTH_OF_FIELD_ITEM = "hdr_effect_depth_of_field";
    // Colour-write masks: every channel, colour only, alpha only.
    static constexpr uint32_t COLOR_WRITE_ALL = 15;
    static constexpr uint32_t COLOR_WRITE_RGB = 7;
    static constexpr uint32_t COLOR_WRITE_ALPHA = 8;
    // The largest shift of a post-processing target's size the settings may give.
    static constexpr int32_t MAX_TARGET_SHIFT = 15;

    // The texture manager and the data managers find and load their sources
    // through `resources`; the scene kinds' managers are made by the
    // host's `sceneKindManagers`. `layer2D` is the 2D layer drawn over the
    // scene; none draws no 2D.
    RenderCore(VideoCore& video, RenderHost& host, ResourceContext& resources,
        std::unique_ptr<RenderLayer2D> layer2D = nullptr);
    ~RenderCore() override;
    RenderCore(const RenderCore&) = delete;
    RenderCore& operator=(const RenderCore&) = delete;

    // The procedural maps, the device, the renderer on it, the particle data,
    // the sky dome and rain maps, the settings; false (logged) when the
    // device or the renderer on it cannot be set up.
    [[nodiscard]] bool initialize();
    // The state cache reset and filled with the defaults, the screen
    // console's background, the frame layer table cleared and the shader
    // core set up: after the device is made. False without a device.
    [[nodiscard]] bool initializeDevice();
    // The device objects the renderer owns: the declarations, the 2D
    // layer's quad ("Can't allocate stillframe twice" when it has one), the
    // render targets; then the state cache's defaults. False without a
    // device or when the declarations cannot be made.
    [[nodiscard]] bool allocate_device();
    // The render targets the video settings ask for, in the order
    // screenshot, post-processing, reflection, shadows: with the device
    // objects and when a scene is pushed. A target that cannot be made is
    // logged and left out.
    void allocateRenderTargets();
    // What the target sizes follow on the current settings.
    RenderTargetSettings targetSettings() const;
    // Before the depth pass: unless in Stillframe, no current programs and
    // every active context's data resident for the view.
    void prepareSceneRender(const FrameView& view);
    // The view a pass of kind `pass` draws, as the game stands: its scene and
    // camera (none while a game loads), the camera mode and the kind they
    // give (a screenshot draws the pointer's view, or a 2D scene's screen),
    // and the clocks. Built once at the top of a frame or of a pass.
    FrameView frameView(FramePass pass) const;
    // game.splash (splash_screen.dds by default) from the loose textures,
    // shown over the whole virtual screen once; true without a picture.
    [[nodiscard]] bool renderSplash();
    // The 2D interface alone in a scene of its own: the splash and the
    // loading screen. False when the scene cannot begin.
    [[nodiscard]] bool renderInterfaceOnly();
    // Per frame: the texture cache and the managers' sweeps.
    void updateResources(const CurrentTime& time);

    // One frame up to the present: false when the device is not ready, its
    // objects cannot be made (which ends the game) or the scene cannot begin.
    // A frame without a scene whose 2D picture is the one last drawn is
    // neither begun nor drawn (true, and frameSkipped tells): the caller
    // does not present it. [video] redraw_unchanged = 1 draws every frame.
    [[nodiscard]] bool renderFrame();
    // Whether the last renderFrame left its unchanged frame undrawn.
    bool frameSkipped() const { return frameSkipped_; }
    // The next frame draws, changed or not: the window's picture was
    // spoiled (exposed, shown again) or is wanted whole.
    void requestRedraw() { redrawGate_.requestRedraw(); }
    // Asks for the last shown frame in the picture blend's still picture
    // ("procScreenShot"). The next frame copies it before it draws, while
    // the back buffer still holds what was shown; until then the picture
    // keeps what it held.
    void captureStillPicture() { stillPictureRequested_ = true; }
    bool stillPictureRequested() const { return stillPictureRequested_; }
    // The scene's view drawn and, with details, post-processed.
    [[nodiscard]] bool renderScene(const FrameView& view);
    // The 2D layer: its effect layer, what the batch holds, its interface layer.
    bool render2DLayer();
    // The post-processing chain over the frame drawn so far, with its
    // items; true for a view without a camera (no scene, or a game loading).
    // False when a step fails (logged).
    [[nodiscard]] bool postProcess(const FrameView& view);
    // The post-processing items deleted when they exist; always true.
    bool removePostEffects();
    void removeFailedEffects(bool bloomMissing, bool depthMissing);
    // The bright pass's threshold, offset and power.
    std::array<float, 3> skyBloom() const;

    // The per-draw commit: the shader state block's modes into the state
    // cache, then the cache to the device. `force` uploads the programs'
    // constants even without a current vertex program (none exist yet).
    void commitForDraw(bool force) override;
    void setPostProcessing(int32_t value) { postProcessing_ = value; }
    int32_t postProcessing() const { return postProcessing_; }
    // The save-game screenshot: the current scene through its camera
    // rendered into the screenshot target (with `prepared` the still-frame
    // layer on top) and read back into `out`. True with `out` left empty
    // when there is no screenshot target; false when the shot fails.
    [[nodiscard]] bool takeSaveScreenshot(ImageBuffer& out, bool prepared);
    // The save screenshot's target drawn from a view of its own, unless a
    // game loads or the scene has no camera: the camera mode switched to the
    // screenshot's and back, the camera set up for a still shot and back,
    // the movies at this moment; then its picture into `out`. False (logged)
    // when the shot cannot be drawn or read.
    [[nodiscard]] bool shootScreenshot(ProcScreenShotExport& target, ImageBuffer& out, bool drawLayer);
    // A stored screenshot shown in the save-screenshot texture of `slot`
    // (0..3); false (logged) when the texture cannot be had or made.
    [[nodiscard]] bool showSaveScreenshot(int32_t slot, const ImageBuffer& picture);
    void drawView(const FrameView& view) override;
    // The water's plane, reported every fixed step, for the next mirror
    // pass; false without a mirror target.
    bool setMirrorPlane(const std::array<float, 3>& point, const std::array<float, 3>& normal);
    // The mirror pass of the frame's view, when the settings ask for the
    // reflection and the target exists (true whatever the pass gives).
    bool renderActiveMirror(const FrameView& view);
    void drawStillFrameLayer() override;
    bool drawScreenQuad() override;
    const TimeCore& clocks() const;

    // The device data of everything loaded: textures, the 2D items'
    // textures, sky and rain, models, sprites and particles; the current
    // scene's models refreshed. `restoring` changes none of the steps.
    [[nodiscard]] bool allocateRenderData(bool restoring);
    // The scene's sky dome buffers (unless the sky is cached) and rain maps.
    [[nodiscard]] bool restoreSceneDeviceData();
    // Textures (with loading progress) and movies of the loaded scenes.
    void allocateTexturesAndMovies();
    // Every device object released; "Deallocate render core data" with the
    // resource log. Safe to run twice.
    void deallocateRenderData();

    // What the video core asks around a device made again (DeviceClient).
    bool allocateDeviceObjects() override { return allocate_device(); }
    bool restoreRenderData() override;
    void releaseRenderData() override { deallocateRenderData(); }
    bool drawFrame(bool postProcessing) override;
    // A new game: the batch emptied to its restart bit.
    void resetManagerFlags();
    // Unloads the render-side resources nobody holds any more; the state
    // cache forgets its bindings and the texture stages are reset.
    void releaseUnreferenced();
    // The final release; safe to run twice.
    void release();

    // Section render and the other render settings in their order.
    void readSettings(const IniConfig& settings);
    const RenderSettings& settings() const override { return settings_; }
    // Section shadow.
    const ShadowSettings& shadowSettings() const { return shadowSettings_; }

    bool deviceAllocated() const { return deviceAllocated_; }
    int32_t frameCounter() const { return frameCounter_; }
    double lastRefreshTime() const { return lastRefreshTime_; }
    FrameLayerTable& frameLayers() { return *frameLayers_; }
    DXStreamDeclarations& declarations() { return *declarations_; }
    RenderQueue& queue() override { return *queue_; }
    DeviceStateCache& stateCache() override { return *stateCache_; }
    const DeviceStateCache& stateCache() const { return *stateCache_; }
    ShaderCore& shaders() override { return *shaders_; }
    // The scene kinds' managers through the base the render core drives
    // them by; their own classes are the scene code's.
    ResourceManagerCore& lights() { return *lights_; }
    ResourceManagerCore& models() { return *models_; }
    ResourceManagerCore& sprites() { return *sprites_; }
    MovieDataManager& movies() override { return *movies_; }
    ResourceManagerCore& particles() { return *particles_; }
    ResourceManagerCore& scenes() { return *scenes_; }
    TextureManager& textures() { return *textures_; }
    FontData& fonts() { return *fonts_; }
    RenderTextures& renderTextures() override { return *renderTextures_; }
    // What binding a texture reference reaches.
    TextureBindContext textureBinding() override;
    BufferDevice batchBufferDevice() override;
    void bindTexture(TextureRef& texture, int32_t stage) override;
    uint32_t targetClearColour() const override;
    void unbindStageTextures() override;
    void restoreGammaRamp() override;
    DXPrimitiveBatch& batch() override;
    RenderSharedObjects& sharedObjects() { return *sharedObjects_; }
    // None when the game has no 2D layer.
    RenderLayer2D* layer2D() { return layer2D_.get(); }
    VideoCore& video() override { return video_; }
    SpinLock& engineLock() override;
    RenderHost& host() { return host_; }

private:
    void createMembers();
    void destroyMembers();
    // Every stage's texture sent again: after textures were unloaded.
    void forgetStageTextures();
    bool layerInitialized() const;
    // A full-screen item of the effect layer showing `image`, made when
    // absent; false without a layer.
    bool showPostItem(const char* name, const char* image, int32_t order, uint32_t imageFlags);
    // Before post-processing: the depth-of-field factor of every visible
    // context written into the alpha channel alone.
    void renderDepthPass(const FrameView& view);

    // A renderer that cannot make its objects ends the game.
    void endGameOnAllocationFailure();
    // Before a frame without a scene begins: the 2D picture gathered, and
    // whether it is the one on screen. `gathered` tells whether the layer
    // gathered it (else it draws the old way, after the scene begins).
    bool gatherUnchanged2DFrame(const FrameView& view, bool& gathered);
    FrameRedrawGate::FrameFacts frameFacts();
    // The frame's 2D layer drawn from what was gathered before the scene
    // began: the same order and device calls as render2DLayer.
    void drawGathered2DLayer();
    // The requested copy of the last shown frame; false (logged) when it
    // cannot be made.
    bool copyStillPicture();

    VideoCore& video_;
    RenderHost& host_;
    ResourceContext& resources_;
    RenderSettings settings_;
    ShadowSettings shadowSettings_;

    bool deviceAllocated_ = false;
    int32_t frameCounter_ = 0;
    int32_t postProcessing_ = 0;
    std::unique_ptr<FrameLayerTable> frameLayers_;
    std::unique_ptr<DXStreamDeclarations> declarations_;
    std::unique_ptr<RenderQueue> queue_;
    std::unique_ptr<DeviceStateCache> stateCache_;
    std::unique_ptr<ShaderCore> shaders_;
    std::unique_ptr<ResourceManagerCore> lights_;
    std::unique_ptr<ResourceManagerCore> models_;
    std::unique_ptr<ResourceManagerCore> sprites_;
    std::unique_ptr<MovieDataManager> movies_;
    std::unique_ptr<ResourceManagerCore> particles_;
    // The particle manager's data-manager face (the same object).
    DataManager* particleData_ = nullptr;
    std::unique_ptr<ResourceManagerCore> scenes_;
    std::unique_ptr<TextureManager> textures_;
    std::unique_ptr<FontData> fonts_;
    std::unique_ptr<RenderTextures> renderTextures_;
    std::unique_ptr<RenderSharedObjects> sharedObjects_;
    std::unique_ptr<RenderLayer2D> layer2D_;
    double lastRefreshTime_ = -1.0;
    bool stillPictureRequested_ = false;
    FrameRedrawGate redrawGate_;
    bool frameSkipped_ = false;
    bool redrawModeLogged_ = false;
};

} // namespace kv
