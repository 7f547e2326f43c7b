// The display side of the renderer: it opens the graphics layer, describes
// the desktop, chooses the adapter and rendering path through its video
// device, lists the selectable resolutions, and holds the video settings in
// force (the safe record, the user's record and a spare one).
//
// Frames are still presented by a stand-in device: once the window exists it
// opens a drawing device on it (OpenGL through the graphics layer) and
// presents every frame cleared to the view's fog colour; while a scene is
// loaded it shows the debug scene picture of the game's shader package
// instead. Without a device (no GL, a fake window in tests) the game runs on
// and draws nothing.
#pragma once

#include "render/VideoDevice.h"
#include "render/VideoHostFacts.h"
#include "render/VideoSettings.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace kv::platform {
class GfxDevice;
class GfxSystem;
class Window;
} // namespace kv::platform

namespace kv {

class DebugScenePicture;
class IniConfig;
class ImageBuffer;

enum DeviceState : int32_t {
    DEVICE_STATE_CREATE = 0,
    DEVICE_STATE_CREATE_SAFE = 1,
    DEVICE_STATE_RESTORE = 2,
    DEVICE_STATE_RESTORE_SAFE = 3,
    DEVICE_STATE_READY = 4,
    DEVICE_STATE_FAILED = 5,
};

// Opens the graphics layer; null when it is missing.
using GfxOpener = std::function<std::unique_ptr<platform::GfxSystem>()>;

class VideoCore {
public:
    static constexpr int32_t SAFE_SETTINGS = 0;
    static constexpr int32_t USER_SETTINGS = 1;
    static constexpr int32_t SETTINGS_COUNT = 3;

    VideoCore();
    ~VideoCore();
    VideoCore(const VideoCore&) = delete;
    VideoCore& operator=(const VideoCore&) = delete;

    // Sets up the settings records and the device, logs the processors and
    // the desktop, and opens the graphics layer; without one the state is
    // DEVICE_STATE_FAILED.
    void start(const VideoHostFacts& facts, const GfxOpener& openGfx);
    // Chooses the adapter and lists the resolutions; false (logged) when
    // there is no adapter or no resolution to use.
    [[nodiscard]] bool initialize();
    // Closes the graphics layer and frees what the search found.
    void release();

    // Hardware-class defaults for the adapter found.
    void getIniDefaults(const IniConfig& config, VideoSettings& settings) const;
    // Takes the desktop's size as the resolution (unless the game says not
    // to) with the field of view for its aspect; true when it was taken.
    bool importDesktopResolution(const IniConfig& config, VideoSettings& settings) const;
    // Section `video` and camera/fov; a missing key keeps the record's value.
    void readSettings(const IniConfig& config, VideoSettings& settings) const;
    // Writes the record back with help comments; locked keys stay.
    void declareSettings(IniConfig& config, const VideoSettings& settings) const;
    // Copies resolution `index` into the record; false (logged) when there is
    // no such resolution.
    [[nodiscard]] bool selectResolution(int32_t index, VideoSettings& settings) const;
    // The record's resolution in the list, after the desktop import when it
    // is not there; -1 when still absent.
    int32_t findResolutionIndex(const IniConfig& config, VideoSettings& settings) const;
    void updatePostProcessing(const IniConfig& config);

    VideoSettings& currentSettings() { return settings_[static_cast<size_t>(currentIndex_)]; }
    const VideoSettings& currentSettings() const { return settings_[static_cast<size_t>(currentIndex_)]; }
    VideoSettings& settings(int32_t index) { return settings_.at(static_cast<size_t>(index)); }
    int32_t currentSettingsIndex() const { return currentIndex_; }
    // Indices outside the records are ignored.
    void setCurrentSettingsIndex(int32_t index);
    DeviceState deviceState() const { return deviceState_; }
    void setDeviceState(DeviceState state) { deviceState_ = state; }
    int32_t desktopWidth() const { return desktopWidth_; }
    int32_t desktopHeight() const { return desktopHeight_; }
    int32_t desktopFrequency() const { return desktopFrequency_; }
    // How the device asks for the adapter's video memory; null (the default)
    // leaves it unknown. Taken by the device made at start.
    void setMemoryQuery(const VideoMemoryQuery* query);
    VideoDevice& device() { return *device_; }
    const VideoDevice& device() const { return *device_; }
    bool postProcessing() const { return postProcessing_; }

    // Opens the drawing device on the game's window; false (logged) when
    // there is none to be had, which the game survives.
    bool attachWindow(platform::Window& window);
    bool hasDevice() const { return windowDevice_ != nullptr; }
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
    void logProcessors(const VideoHostFacts& facts) const;
    void drawFrame();
    void present();

    bool postProcessing_ = false;
    DeviceState deviceState_ = DEVICE_STATE_CREATE;
    int32_t desktopWidth_ = 0;
    int32_t desktopHeight_ = 0;
    int32_t desktopFrequency_ = 0;
    int32_t screenWidth_ = 0;
    int32_t screenHeight_ = 0;
    std::array<VideoSettings, SETTINGS_COUNT> settings_;
    int32_t currentIndex_ = USER_SETTINGS;
    const VideoMemoryQuery* memoryQuery_ = nullptr;
    std::unique_ptr<VideoDevice> device_;
    std::unique_ptr<platform::GfxSystem> gfx_;

    uint32_t clearColor_ = 0xFFFFFFFF;
    std::unique_ptr<DebugScenePicture> picture_;
    bool showPicture_ = false;
    // The window's own drawing device, which presents the frames.
    std::unique_ptr<platform::GfxSystem> windowGfx_;
    std::unique_ptr<platform::GfxDevice> windowDevice_;
};

} // namespace kv
