// The renderer's root: it owns what every drawing path shares (the vertex
// declarations, the device state cache, the shader core; the render queue,
// the data managers, textures, fonts, the primitive batch and the 2D layer
// join them in their places as they are built) and drives their life:
// made with the game core, set up after the device is made, the device
// objects allocated and released around every device, the render settings.
//
// The frame is still a stand-in: it runs the device's part for real (the
// device test, the scene's begin with its clears), shows the debug scene
// picture of the game's shader package while a scene is loaded, and draws
// the mesh chunks of the game's packages (MeshChunkPreview) through the
// state cache every frame, and copies of the coloured one textured by the
// game's preview textures (TexturePreview) found through the texture
// manager.
#pragma once

#include "render/RenderLayer2D.h"
#include "render/batch/BatchTarget.h"

#include <cstdint>
#include <memory>

namespace kv {

class CurrentTime;
class DebugScenePicture;
class DXPrimitiveBatch;
class DeviceStateCache;
class DXStreamDeclarations;
class ImageBuffer;
class IniConfig;
class MeshChunkPreview;
class RenderHost;
class RenderSharedObjects;
class RenderTextures;
class ShaderCore;
class TextureManager;
class TexturePreview;
class VideoCore;
struct ResourceContext;

class RenderCore final : public BatchTarget {
public:
    // Seconds a loaded texture nobody references stays loaded.
    static constexpr double TEXTURE_UNREFERENCED_DELAY = 15.0;

    // The texture manager finds and loads its sources through `resources`.
    // `layer2D` is the 2D layer drawn over the scene; none draws no 2D.
    RenderCore(VideoCore& video, RenderHost& host, ResourceContext& resources,
        std::unique_ptr<RenderLayer2D> layer2D = nullptr);
    ~RenderCore() override;
    RenderCore(const RenderCore&) = delete;
    RenderCore& operator=(const RenderCore&) = delete;

    // Makes the device and sets up the renderer on it, with the procedural
    // textures and the loose preview texture registered; false (logged) when
    // either fails.
    [[nodiscard]] bool initialize();
    // The state cache reset and filled with the defaults, and the shader
    // core set up: after the device is made. False without a device.
    [[nodiscard]] bool initializeDevice();
    // The device objects the renderer owns: the declarations, the debug
    // scene picture, the mesh chunks, the preview's textures and the
    // device-data textures; then the state cache's defaults. False without
    // a device.
    [[nodiscard]] bool allocate_device();
    bool renderSplash() { return true; }
    // Every frame: the texture cache's scan.
    void updateResources(const CurrentTime& time);
    // One frame up to the present: false when the device is not ready or the
    // scene cannot begin.
    [[nodiscard]] bool renderFrame();
    // The per-draw commit: the shader state block's modes into the state
    // cache, then the cache to the device. `force` uploads the programs'
    // constants even without a current vertex program (none exist yet).
    void commitForDraw(bool force) override;
    // The 2D layer: its effect layer, what the batch holds, its interface layer.
    bool render2DLayer();
    void setPostProcessing(bool on) { postProcessing_ = on; }
    bool postProcessing() const { return postProcessing_; }
    // Whether frames show the debug scene picture (a scene is loaded).
    void showScenePicture(bool show) { showPicture_ = show; }
    // Draws the frame as it would be shown and reads it back, scaled to
    // width x height (3 bytes a pixel); false without a device or when it
    // cannot be drawn or read.
    [[nodiscard]] bool captureFrame(ImageBuffer& out, int32_t width, int32_t height);
    bool deviceAllocated() const { return deviceAllocated_; }

    // Re-allocates the model data after a saved game was read.
    bool allocateModelData() { return true; }
    // The device data of everything loaded, after the device was made again.
    [[nodiscard]] bool allocateRenderData(bool restoring);
    void deallocateRenderData();
    // Everything the outgoing scene left behind in the render-side managers.
    void finalizeSceneResources();
    // The device data of the scene's sky buffers and rain maps.
    bool restoreSceneDeviceData();
    // Unloads the render-side resources nobody holds any more; the state
    // cache forgets its bindings and the texture stages are reset.
    void releaseUnreferencedResources();
    // Textures (with loading progress) and movies of the loaded scenes.
    void allocateTexturesAndMovies();
    void release();

    // Section render and the settings of the render parts: the alpha
    // references of the shader state block, and the rest as they come.
    void readSettings(const IniConfig& settings);

    DXStreamDeclarations& declarations() { return *declarations_; }
    DeviceStateCache& stateCache() override { return *stateCache_; }
    const DeviceStateCache& stateCache() const { return *stateCache_; }
    ShaderCore& shaders() override { return *shaders_; }
    BufferDevice batchBufferDevice() override;
    void bindTexture(TextureRef& texture, int32_t stage) override;
    DXPrimitiveBatch& batch();
    RenderSharedObjects& sharedObjects() { return *sharedObjects_; }
    // None when the game has no 2D layer.
    RenderLayer2D* layer2D() { return layer2D_.get(); }
    TextureManager& textures() { return *textures_; }
    RenderTextures& renderTextures() { return *renderTextures_; }
    VideoCore& video() { return video_; }

private:
    void createMembers();
    void destroyMembers();
    // Every stage's texture sent again: after textures were unloaded.
    void forgetStageTextures();

    VideoCore& video_;
    RenderHost& host_;
    ResourceContext& resources_;
    bool deviceAllocated_ = false;
    int32_t frameCounter_ = 0;
    bool postProcessing_ = false;
    bool mirrorPass_ = false;
    // The frame layer table joins here with the 2D layer.
    std::unique_ptr<DXStreamDeclarations> declarations_;
    // The render queue joins here.
    std::unique_ptr<DeviceStateCache> stateCache_;
    std::unique_ptr<ShaderCore> shaders_;
    // The data managers (light, model, sprite, movie, particle, scene) join
    // here.
    std::unique_ptr<TextureManager> textures_;
    // Fonts join here.
    std::unique_ptr<RenderTextures> renderTextures_;
    std::unique_ptr<RenderSharedObjects> sharedObjects_;
    std::unique_ptr<RenderLayer2D> layer2D_;
    double lastRefreshTime_ = -1.0;

    bool showPicture_ = false;
    std::unique_ptr<DebugScenePicture> picture_;
    std::unique_ptr<MeshChunkPreview> preview_;
    std::unique_ptr<TexturePreview> texturePreview_;
};

} // namespace kv
