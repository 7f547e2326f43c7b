// The display side of the renderer: it opens the graphics layer, describes
// the desktop, chooses the adapter and rendering path through its video
// device, lists the selectable resolutions, and holds the video settings in
// force (the safe record, the user's record and a spare one).
//
// The graphics layer is opened twice. At start, before any window exists,
// it opens a probe (on the desktop, OpenGL on a hidden window of its own),
// on which the adapters are enumerated. Once the game's window is attached,
// the device is made on the layer opened on that window, and the probe is
// dropped as soon as a device exists.
#pragma once

#include "render/device/VideoDevice.h"
#include "render/device/VideoHostFacts.h"
#include "render/device/VideoSettings.h"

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

class DeviceClient;
class IniConfig;
class VideoHost;

enum DeviceState : int32_t {
    DEVICE_STATE_CREATE = 0,
    DEVICE_STATE_CREATE_SAFE = 1,
    DEVICE_STATE_RESTORE = 2,
    DEVICE_STATE_RESTORE_SAFE = 3,
    DEVICE_STATE_READY = 4,
    DEVICE_STATE_FAILED = 5,
};

// What applying edited video settings asks of the game, as bits of the
// edited setup record's flags.
enum VideoSetupChange : int32_t {
    // A new display mode: size, adapter, window or full screen, depth bits,
    // multisampling, the fixed pipeline against shaders, or vSync.
    VIDEO_SETUP_DISPLAY_MODE = 0x1,
    // The renderer rebuilt: any display-mode change, or a change of normal
    // maps, texture quality, water, reflection, shadows or post-processing.
    VIDEO_SETUP_RENDERER = 0x2,
};

// Opens the graphics layer before any window; null when it is missing.
using GfxOpener = std::function<std::unique_ptr<platform::GfxSystem>()>;
// Opens the graphics layer on the game's window; null when it cannot.
using WindowGfxOpener = std::function<std::unique_ptr<platform::GfxSystem>(platform::Window& window)>;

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

    // The game around the renderer, and the renderer whose device data go
    // and come back with the device. Device operations need both.
    void connect(VideoHost& host, DeviceClient& client);
    VideoHost& host();
    // None until connected.
    DeviceClient* client() { return client_; }
    // Where the graphics layer on the game's window comes from.
    void setWindowGfxOpener(WindowGfxOpener opener) { windowOpener_ = std::move(opener); }
    // The window the device is made on from now on; null makes it on the
    // layer opened at start (tools and tests without a window).
    void attachWindow(platform::Window* window);
    // The device released and the window's layer closed: the window may go.
    void detachWindow();
    // The layer devices are made on: the window's (opened when first asked
    // for), or without a window the one opened at start. Null when none.
    platform::GfxSystem* deviceSystem();
    // A device exists: the probe is no longer needed.
    void deviceCreated();
    // After the device was made again: game.onStartReload, the render
    // core's device objects and render data made again, the script events
    // let through and game.onFinishReload. False when the render core could
    // not allocate.
    [[nodiscard]] bool restoreDeviceObjects();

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

    // The VideoSetupChange bits the edited settings ask for over the applied.
    static int32_t setupChanges(const VideoSettings& applied, const VideoSettings& edited);
    // Sets or clears those bits in `editedFlags` and previews the gammas;
    // true when neither a new display mode nor a rebuilt renderer is needed.
    [[nodiscard]] bool applySetup(const VideoSettings& applied, const VideoSettings& edited, int32_t& editedFlags,
                                  const IniConfig& config);
    // The applied gamma into the safe record and the edited one into the
    // user's; the texture filters, the gamma ramp (the edited gamma last) and
    // the post-processing flag recomputed, so the device shows the edit at
    // once.
    void previewSetup(float appliedGamma, float editedGamma, const IniConfig& config);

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
    // render/fixed_aspect_ratio: whether a portrait mode's game view keeps the
    // aspect 1.25 (see ViewportFit); the render core sets it from its settings.
    bool fixedViewAspect() const { return fixedViewAspect_; }
    void setFixedViewAspect(bool fixed) { fixedViewAspect_ = fixed; }

    // The pump's picture of a paused windowed game: with a device, one
    // frame of the render core (false without a device), then its present.
    bool renderFrame();
    void presentFrame();
    // Releases the device and clears its lost state.
    void releaseDevice();

private:
    void logProcessors(const VideoHostFacts& facts) const;

    bool postProcessing_ = false;
    bool fixedViewAspect_ = true;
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
    // The layer opened at start (the probe).
    std::unique_ptr<platform::GfxSystem> gfx_;
    VideoHost* host_ = nullptr;
    DeviceClient* client_ = nullptr;
    WindowGfxOpener windowOpener_;
    platform::Window* window_ = nullptr;
    // The layer on the game's window, which the device draws through.
    std::unique_ptr<platform::GfxSystem> windowGfx_;
};

} // namespace kv
