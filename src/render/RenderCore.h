// Stand-in until the renderer is built: a render core with nothing of its
// own to draw. It runs the device's part of the frame for real (the device
// test, the scene's begin with its clears) and, while a scene is loaded,
// draws the debug scene picture of the game's shader package; its other
// calls succeed, so start-up and the frame run their whole order.
#pragma once

#include <cstdint>
#include <memory>

namespace kv {

class CurrentTime;
class DebugScenePicture;
class ImageBuffer;
class IniConfig;
class RenderHost;
class VideoCore;

class RenderCore {
public:
    RenderCore(VideoCore& video, RenderHost& host);
    ~RenderCore();
    RenderCore(const RenderCore&) = delete;
    RenderCore& operator=(const RenderCore&) = delete;

    // Makes the device; false (logged) when it cannot be made.
    [[nodiscard]] bool initialize();
    // The device objects the renderer owns: the debug scene picture, when the
    // game has a shader package. False without a device.
    [[nodiscard]] bool allocate_device();
    bool renderSplash() { return true; }
    void updateResources(const CurrentTime& time);
    // One frame up to the present: false when the device is not ready or the
    // scene cannot begin.
    [[nodiscard]] bool renderFrame();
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
    // Unloads the render-side resources nobody holds any more.
    void releaseUnreferencedResources();
    // Textures (with loading progress) and movies of the loaded scenes.
    void allocateTexturesAndMovies();
    void release() {}

    // Progress rate, shadows and high-dynamic-range settings (section render).
    static void readSettings(IniConfig& settings);

private:
    VideoCore& video_;
    RenderHost& host_;
    bool deviceAllocated_ = false;
    bool postProcessing_ = false;
    bool showPicture_ = false;
    std::unique_ptr<DebugScenePicture> picture_;
};

// Texture debug name and cache settings (sections debug, render).
void readTextureSettings(IniConfig& settings);

} // namespace kv
