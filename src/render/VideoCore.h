// Stand-in until the renderer is built: the video core with one windowed
// 1024 x 768 mode. Once the window exists it opens a drawing device on it
// (OpenGL through the graphics layer) and presents every frame cleared to the
// view's fog colour; while a scene is loaded it shows the debug scene picture
// of the game's shader package instead. Without a device (no GL, a fake
// window in tests) the game runs on and draws nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace kv::platform {
class GfxDevice;
class GfxSystem;
class Window;
} // namespace kv::platform

namespace kv {

class DebugScenePicture;
class ImageBuffer;

struct VideoMode {
    int32_t width = 1024;
    int32_t height = 768;
    // 1 windowed, 0 full screen.
    int32_t windowMode = 1;
};

class VideoCore {
public:
    VideoCore();
    ~VideoCore();
    VideoCore(const VideoCore&) = delete;
    VideoCore& operator=(const VideoCore&) = delete;

    bool initialize() { return true; }
    VideoMode& currentMode() { return mode_; }
    const VideoMode& currentMode() const { return mode_; }
    // Opens the drawing device on the game's window; false (logged) when
    // there is none to be had, which the game survives.
    bool attachWindow(platform::Window& window);
    bool hasDevice() const { return device_ != nullptr; }
    bool postProcessing() const { return false; }
    // The pump's picture of a paused windowed game.
    void renderFrame() {}
    void presentFrame();
    // Presents the frame (the device's end of scene).
    void endScene();
    // Releases the device and clears its lost state.
    void releaseDevice();
    // The colour the game viewport is cleared with (0xAARRGGBB).
    void setClearColor(uint32_t color) { clearColor_ = color; }
    // Makes the debug scene picture from the shader package at `path`;
    // false (logged) without a device or when the package lacks a program.
    bool loadScenePicture(const std::string& path);
    // Whether the frames show the picture (a scene is loaded).
    void showScenePicture(bool show) { showPicture_ = show; }
    bool hasScenePicture() const { return picture_ != nullptr; }
    // Draws the frame as it is shown and reads it back, scaled to width x
    // height (3 bytes a pixel); false without a device or when reading fails.
    bool captureFrame(ImageBuffer& out, int32_t width, int32_t height);

private:
    void drawFrame();
    void present();

    VideoMode mode_;
    uint32_t clearColor_ = 0xFFFFFFFF;
    std::unique_ptr<DebugScenePicture> picture_;
    bool showPicture_ = false;
    std::unique_ptr<platform::GfxSystem> system_;
    std::unique_ptr<platform::GfxDevice> device_;
};

} // namespace kv
