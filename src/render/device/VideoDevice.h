// The video device: the drawing device of the graphics layer and everything
// around it.
//
// Its choice of hardware enumerates what the graphics layer offers, picks the
// adapter and the rendering path (shader model 2 or the fixed pipeline) for
// the current settings, estimates how capable the adapter is and whether it
// is short of memory, and lists the resolutions the player can choose from.
//
// Its device half turns the current settings into present parameters,
// creates the device, and runs the machine that keeps a device through lost
// devices: a device that must be made again is made with the current
// settings, then with the safe ones, and when even that fails the game ends.
// Every frame operation (begin with the clears and the gamma ramp, end with
// the present, the passes into targets in between) first tests the device
// and steps the machine. It also holds the gamma ramp, the texture filters
// and addressing the device allows, the hardware cursor and the clip plane.
//
// Failures of the graphics layer are logged with the text of their result
// and never thrown.
#pragma once

#include "core/log/RepeatedFailure.h"
#include "platform/gfx/GfxDevice.h"
#include "render/device/DisplayEnumeration.h"
#include "render/device/SamplerFilters.h"
#include "render/device/VideoSettings.h"
#include "render/device/image/TextureFileInfo.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kv {

class ImageBuffer;
class VideoCore;
class VideoMemoryQuery;

// The vertex-processing choices a device combination lists, and what each
// asks of device creation.
enum VertexProcessingType : int32_t {
    VERTEX_PROCESSING_SOFTWARE = 0,
    VERTEX_PROCESSING_MIXED = 1,
    VERTEX_PROCESSING_HARDWARE = 2,
    VERTEX_PROCESSING_HARDWARE_FIXED = 3,
    VERTEX_PROCESSING_PURE = 4,
    VERTEX_PROCESSING_PURE_FIXED = 5,
};

// The creation flags of a vertex-processing type, its choice logged; 0 for
// an unknown type.
uint32_t vertexProcessingFlags(int32_t type);

struct ResolutionEntry {
    int32_t width = 0;
    int32_t height = 0;
    int32_t adapterOrdinal = 0;
    // "%ix%i" on the first adapter, "%i) %ix%i" with ordinal + 1 on others.
    std::string name;
    bool operator==(const ResolutionEntry&) const = default;
};

// Puts an entry after its neighbour only when it is at least as far on in
// adapter, width and height alike, pass after pass until none moves: a
// wider but lower mode keeps its place before a narrower, higher one.
void sortResolutions(std::vector<ResolutionEntry>& list);

// How capable an adapter is thought to be.
enum AdapterClass : int32_t {
    ADAPTER_CLASS_LOW = 0,
    ADAPTER_CLASS_MEDIUM = 1,
    ADAPTER_CLASS_HIGH = 2,
};

class VideoDevice {
public:
    // Adapters with at most this much local video memory (in MB) are short of it.
    static constexpr int32_t LOW_MEMORY_LIMIT_MB = 140;
    // The wait between attempts to make a device the driver reports lost.
    static constexpr int32_t CREATE_RETRY_MS = 50;
    // Refresh rates the settings' frequency index aims at (0: the desktop's).
    static constexpr int32_t FREQUENCY_AIMS[] = {60, 50, 60, 65, 70, 75, 85, 100};

    // `memoryQuery` may be null: the memory is then unknown.
    VideoDevice(VideoCore& core, const VideoMemoryQuery* memoryQuery = nullptr);
    ~VideoDevice();
    VideoDevice(const VideoDevice&) = delete;
    VideoDevice& operator=(const VideoDevice&) = delete;

    // Enumerates `system` and chooses the adapter and device type for the
    // current settings; false (logged) when there is none to use.
    [[nodiscard]] bool findAdapter(const platform::GfxSystem* system);
    // The class an adapter's description suggests; a low class forces the
    // fixed pipeline, and some models are known to be short of memory.
    int32_t estimateAdapterClass(const std::string& description);
    // Sets lowMemory for the chosen adapter.
    void checkLowMemory();
    // Local video memory in MB of the adapter of that description; -1 when
    // it cannot be measured.
    int32_t queryVideoMemory(const std::string& description) const;
    // The resolutions of the chosen device type on every adapter; false when
    // there is none.
    [[nodiscard]] bool buildResolutionList();
    // The first resolution of that size; -1 when absent.
    int32_t findResolution(int32_t width, int32_t height) const;
    // Frees the enumeration and the resolution list.
    void releaseEnumeration();

    // ---- the device and its machine
    // Releases any device and steps the machine from DEVICE_STATE_CREATE
    // until it is ready (true) or has failed (false, logged).
    [[nodiscard]] bool initialize();
    // The test before every frame operation: true while the device is ready
    // (a device lost for now counts as ready: its calls fail harmlessly);
    // otherwise one step of the machine, and false.
    [[nodiscard]] bool checkDevice();
    // One step of the machine; true when the device is ready afterwards.
    [[nodiscard]] bool advanceState();
    // Makes the device for the current settings; false (logged) when there
    // is already one or it cannot be made.
    [[nodiscard]] bool createDevice();
    // The present parameters of the current settings, with the filters and
    // the gamma ramp that go with them; false when no device combination
    // fits.
    [[nodiscard]] bool buildPresentParameters();
    // The refresh rate the current settings aim at, in Hz: the desktop's,
    // or the settings' frequency choice when one is made or the desktop's is
    // unknown or above 100.
    int32_t refreshAim() const;
    // How long a present of the device's presentation interval lasts at the
    // refresh aim, in seconds: what a present that returns sooner (a swap
    // that does not wait for the display) leaves for the main loop to wait
    // out. 0 with vSync off, which runs free, and without a device.
    double presentPeriod() const;
    // The render core's device data, then the device and its cursor surface.
    void releaseDeviceObjects();
    // The device and its cursor surface alone.
    void releaseDevice();
    // The present parameters of the current settings given to the device in
    // place: what a change of display mode does. The device's result;
    // GFX_ERR_INVALID_CALL without a device or when no combination fits.
    platform::GfxResult resetDevice();

    // ---- frame operations; each tests the device first and is false when
    // it is not ready
    // Begins the scene: the whole back buffer cleared black, the game view
    // cleared with the game's clear colour, and in full screen the gamma ramp.
    [[nodiscard]] bool beginScene();
    // Ends the scene and presents it.
    [[nodiscard]] bool endScene();
    // The present alone; a failed one tests the device and answers that.
    [[nodiscard]] bool present();
    // Around a pass into a render target: the scene ends, and begins again
    // with the game view set.
    [[nodiscard]] bool suspendScene();
    [[nodiscard]] bool resumeScene();
    // Sets the whole back buffer, then the game view, as the viewport; with
    // `clear` clears each (black, then the clear colour).
    [[nodiscard]] bool clearViewport(bool clear);
    // The game view's clear colour with the alpha of its clears (ARGB).
    uint32_t clearColour() const;
    // The gamma ramp sent again, calibrated, on swap chain 0.
    void restoreGammaRamp();
    [[nodiscard]] bool clearDepth();
    // The frame as drawn so far, read from the back buffer and scaled to
    // width x height (3 bytes a pixel, blue first); false without a device
    // or when it cannot be read.
    [[nodiscard]] bool readBackBuffer(ImageBuffer& out, int32_t width, int32_t height);

    // ---- settings the device follows
    void buildGammaRamp(float gamma);
    // The filter masks and anisotropy of the current caps and the texture
    // setting, every sampler kind's filters, the addressing, and the gamma
    // ramp again.
    void setupTextureFilter();
    FilterTriple chooseSamplerFilters(int32_t kind, int32_t level);
    // The capabilities of the chosen adapter and device type; null before
    // one is chosen.
    const platform::GfxCaps* currentCaps() const;
    // The fixed pipeline is forced, or the settings ask for no details.
    bool isLowDetail() const;
    // The video settings in force.
    const VideoSettings& currentSettings() const;
    // Logs the present parameters ("Screen [...]").
    void logMode() const;

    // ---- the hardware cursor
    // Builds the cursor surface from cursor/<name>.png in the work folder;
    // GFX_ERR_INVALID_CALL without a device or for a name that is not a
    // single file name, else the failing step's result (each logged, once
    // for as long as the same name keeps failing).
    platform::GfxResult CreateMouseSurf(const std::string& name);
    // Gives the device its cursor ("pointer" when it has none) and shows it
    // when the game draws no cursor of its own (the user's cursor setting 0).
    void UpdateMouseSurf();
    // The user's cursor setting: 0 the hardware cursor, else the game's own.
    int32_t customCursor() const;
    // Shows or hides the device's cursor; nothing without a device.
    void showCursor(bool show);

    // Sets user clip plane 0 and turns clipping on, or with null turns it
    // off, through the device state cache's clip-plane flag (sent with the
    // next draw's commit); false without a device.
    [[nodiscard]] bool setClipPlane(const platform::GfxPlane* plane);
    bool clipPlaneEnabled() const;

    bool hasDevice() const { return device_ != nullptr; }
    platform::GfxDevice* gfxDevice() { return device_.get(); }
    const platform::GfxPresentParameters& presentParameters() const { return parameters_; }
    int32_t vertexProcessingType() const { return vertexProcessingType_; }
    const SamplerFilters& samplerFilters() const { return samplerFilters_; }
    int32_t anisotropy() const { return anisotropy_; }
    int32_t maxAnisotropy() const { return maxAnisotropy_; }
    const AddressModes& addressModes() const { return addressModes_; }
    const platform::GfxGammaRamp& gammaRamp() const { return gammaRamp_; }
    platform::GfxSurface* cursorSurface() const { return cursor_.get(); }
    const TextureFileInfo& cursorInfo() const { return cursorInfo_; }
    // Never set to anything but 0; the options' maxGDetails answers 2
    // without it.
    bool maxGDetails() const { return maxGDetails_; }

    const DisplayEnumeration& enumeration() const { return *enumeration_; }
    const std::vector<ResolutionEntry>& resolutions() const { return resolutions_; }
    int32_t adapterOrdinal() const { return adapterOrdinal_; }
    platform::GfxDeviceType deviceType() const { return deviceType_; }
    // The fixed pipeline is forced.
    bool lowEnd() const { return lowEnd_; }
    bool mediumClass() const { return mediumClass_; }
    bool lowMemory() const { return lowMemory_; }
    bool nameMarkedLowMemory() const { return nameMarkedLowMemory_; }

private:
    // The first device type (hardware, then software) of the settings'
    // adapter that has combinations and runs shader model 2; null when none.
    const DeviceInfo* findShaderDevice(int32_t ordinal) const;
    const DeviceInfo* findFixedPipelineDevice(int32_t ordinal) const;
    const AdapterInfo* chosenAdapter() const;
    // The chosen adapter's device of the chosen type; null when none.
    const DeviceInfo* chosenDevice() const;
    void choose(const DeviceInfo& device);
    // The first combination for the present parameters of `settings`; null
    // when none fits. `backBufferFormat` is the format looked for.
    const DeviceCombo* findCombo(const VideoSettings& settings, platform::GfxFormat backBufferFormat) const;
    // The step of the machine that makes the device again: objects and
    // device released, made anew, and the device objects restored.
    bool restoreStep(bool safe);
    void logDeviceFailure(const char* what, platform::GfxResult result) const;

    VideoCore& core_;
    std::unique_ptr<DisplayEnumeration> enumeration_;
    const VideoMemoryQuery* memoryQuery_ = nullptr;
    int32_t adapterOrdinal_ = 0;
    platform::GfxDeviceType deviceType_ = platform::GFX_DEVICE_HAL;
    bool lowEnd_ = false;
    bool mediumClass_ = false;
    bool lowMemory_ = false;
    bool nameMarkedLowMemory_ = false;
    std::vector<ResolutionEntry> resolutions_;

    std::unique_ptr<platform::GfxDevice> device_;
    platform::GfxPresentParameters parameters_;
    int32_t vertexProcessingType_ = VERTEX_PROCESSING_SOFTWARE;
    bool maxGDetails_ = false;
    SamplerFilters samplerFilters_{};
    // The anisotropy of the normal filters, and the device's maximum, which
    // goes with the high-quality ones.
    int32_t anisotropy_ = 1;
    int32_t maxAnisotropy_ = 1;
    AddressModes addressModes_{platform::GFX_TADDRESS_CLAMP, platform::GFX_TADDRESS_WRAP, platform::GFX_TADDRESS_MIRROR,
                               platform::GFX_TADDRESS_BORDER};
    platform::GfxGammaRamp gammaRamp_ = platform::gfxIdentityGammaRamp();
    std::unique_ptr<platform::GfxSurface> cursor_;
    TextureFileInfo cursorInfo_;
    // The cursor is asked for every frame while it fails: each cause is logged once.
    RepeatedFailure cursorFailure_;
};

} // namespace kv
