// What the graphics layer offers: every adapter with its display modes, and
// for each device type (hardware, reference, software) its capabilities and
// the combinations of mode, back-buffer format and window form it accepts,
// each with the depth formats, multisample types, vertex-processing types
// and present intervals that go with it. The video device chooses its
// adapter, rendering path and resolutions from this.
#pragma once

#include "platform/gfx/GfxCaps.h"
#include "platform/gfx/GfxTypes.h"

#include <array>
#include <cstdint>
#include <vector>

namespace kv::platform {
class GfxSystem;
}

namespace kv {

struct MultiSampleEntry {
    platform::GfxMultisampleType type = platform::GFX_MULTISAMPLE_NONE;
    int32_t qualityLevels = 0;
    bool operator==(const MultiSampleEntry&) const = default;
};

struct DeviceCombo {
    int32_t adapterOrdinal = 0;
    platform::GfxDisplayMode mode;
    platform::GfxDeviceType deviceType = platform::GFX_DEVICE_HAL;
    platform::GfxFormat adapterFormat = platform::GFX_FORMAT_X8R8G8B8;
    platform::GfxFormat backBufferFormat = platform::GFX_FORMAT_X8R8G8B8;
    bool windowed = false;
    std::vector<platform::GfxFormat> depthStencilFormats;
    // In the order the settings' aa index selects.
    std::vector<MultiSampleEntry> multiSampleTypes;
    // Codes of the device's vertex-processing choices (0 software, 1 mixed,
    // 2 and 3 hardware, 4 and 5 pure hardware).
    std::vector<int32_t> vertexProcessingTypes;
    // GfxPresentInterval values.
    std::vector<uint32_t> presentIntervals;
};

struct DeviceInfo {
    // -1 once the device type was found unusable.
    int32_t adapterOrdinal = 0;
    platform::GfxDeviceType type = platform::GFX_DEVICE_HAL;
    platform::GfxCaps caps;
    std::vector<DeviceCombo> combos;
};

struct AdapterInfo {
    int32_t adapterOrdinal = 0;
    platform::GfxAdapterIdentifier identifier;
    // Hardware, reference and software, in that order.
    std::array<DeviceInfo, 3> devices;
    std::vector<platform::GfxDisplayMode> modes;
};

// "HAL", "REF", "SW", or "--unknown--".
const char* deviceTypeName(platform::GfxDeviceType type);

class DisplayEnumeration {
public:
    // Full-screen modes below this size are left out.
    int32_t minFullscreenWidth = 640;
    int32_t minFullscreenHeight = 480;
    int32_t minColorChannelBits = 5;
    int32_t minAlphaChannelBits = 0;
    int32_t minDepthBits = 15;
    int32_t minStencilBits = 0;
    bool usesDepthBuffer = false;
    bool usesMixedVertexProcessing = false;
    bool requiresWindowed = false;
    bool requiresFullscreen = false;

    // Lists everything `system` offers; false (logged) without a system or
    // when no device type of any adapter accepts a single combination.
    [[nodiscard]] bool enumerate(const platform::GfxSystem* system);

    const std::vector<AdapterInfo>& adapters() const { return adapters_; }
    const std::vector<platform::GfxFormat>& allowedAdapterFormats() const { return allowedAdapterFormats_; }

private:
    void enumerateModes(AdapterInfo& adapter) const;
    void enumerateDevice(const AdapterInfo& adapter, DeviceInfo& device) const;
    // A combo of one mode, back-buffer format and windowing, before its checks.
    static DeviceCombo comboFor(const AdapterInfo& adapter, const DeviceInfo& device,
                                const platform::GfxDisplayMode& mode, platform::GfxFormat backBuffer, bool windowed);
    void buildCheckedCombos(const AdapterInfo& adapter, DeviceInfo& device) const;
    void buildUncheckedCombos(const AdapterInfo& adapter, DeviceInfo& device) const;
    void fillDepthStencilFormats(DeviceCombo& combo) const;
    void fillMultiSampleTypes(DeviceCombo& combo) const;
    // The back-buffer formats tried, those with enough alpha bits.
    std::vector<platform::GfxFormat> backBufferFormats() const;

    const platform::GfxSystem* system_ = nullptr;
    std::vector<platform::GfxFormat> allowedAdapterFormats_;
    std::vector<AdapterInfo> adapters_;
};

} // namespace kv
