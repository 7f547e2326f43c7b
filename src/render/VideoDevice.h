// The video device's choice of hardware: it enumerates what the graphics
// layer offers, picks the adapter and the rendering path (shader model 2 or
// the fixed pipeline) for the current settings, estimates how capable the
// adapter is and whether it is short of memory, and lists the resolutions
// the player can choose from.
#pragma once

#include "render/DisplayEnumeration.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kv {

class VideoCore;
class VideoMemoryQuery;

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
    void choose(const DeviceInfo& device);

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
};

} // namespace kv
