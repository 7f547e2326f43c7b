// The display side of the null backend: adapters, modes, capabilities and
// format answers come from a configuration, and device creation can be
// scripted to fail, so the renderer's enumeration and fallback paths run
// without a display.
#pragma once

#include "platform/gfx/GfxSystem.h"
#include "platform/gfx/null/NullDevice.h"

#include <utility>
#include <vector>

namespace kv::platform {

struct NullAdapter {
    GfxAdapterIdentifier identifier;
    std::vector<GfxDisplayMode> modes;
    GfxDisplayMode desktop;
    GfxCaps halCaps;
    // What deviceCaps answers for the other device types.
    GfxResult refCapsResult = GFX_ERR_NOT_AVAILABLE;
    GfxResult swCapsResult = GFX_ERR_NOT_AVAILABLE;
    std::vector<GfxFormat> backBufferFormats;
    std::vector<GfxFormat> depthFormats;
    // Accepted multisample types with their number of quality levels.
    std::vector<std::pair<GfxMultisampleType, int32_t>> multiSampleTypes;
};

class NullSystem final : public GfxSystem {
public:
    explicit NullSystem(std::vector<NullAdapter> adapters = {defaultAdapter()});

    // A shader-model-2 adapter with the usual desktop modes.
    static NullAdapter defaultAdapter();
    static GfxCaps defaultCaps();

    GfxCallLog& log() { return shared_->log; }
    NullScript& script() { return shared_->script; }
    std::vector<NullAdapter>& adapters() { return adapters_; }

    int32_t adapterCount() const override { return static_cast<int32_t>(adapters_.size()); }
    GfxResult adapterIdentifier(int32_t adapter, GfxAdapterIdentifier* identifier) const override;
    int32_t adapterModeCount(int32_t adapter, GfxFormat format) const override;
    GfxResult adapterMode(int32_t adapter, GfxFormat format, int32_t index, GfxDisplayMode* mode) const override;
    GfxResult adapterDisplayMode(int32_t adapter, GfxDisplayMode* mode) const override;
    GfxResult deviceCaps(int32_t adapter, GfxDeviceType type, GfxCaps* caps) const override;
    GfxResult checkDeviceType(int32_t adapter, GfxDeviceType type, GfxFormat adapterFormat,
        GfxFormat backBufferFormat, bool windowed) const override;
    GfxResult checkDeviceFormat(int32_t adapter, GfxDeviceType type, GfxFormat adapterFormat, uint32_t usage,
        GfxResourceType resourceType, GfxFormat format) const override;
    GfxResult checkDepthStencilMatch(int32_t adapter, GfxDeviceType type, GfxFormat adapterFormat,
        GfxFormat renderTargetFormat, GfxFormat depthStencilFormat) const override;
    GfxResult checkDeviceMultiSampleType(int32_t adapter, GfxDeviceType type, GfxFormat surfaceFormat, bool windowed,
        GfxMultisampleType multiSample, int32_t* qualityLevels) const override;
    GfxResult createDevice(int32_t adapter, GfxDeviceType type, uint32_t createFlags,
        const GfxPresentParameters& parameters, std::unique_ptr<GfxDevice>* device) override;

private:
    const NullAdapter* find(int32_t adapter) const;
    // The adapter when it exists and the device type is usable, else null.
    const NullAdapter* findUsable(int32_t adapter, GfxDeviceType type) const;

    std::shared_ptr<NullShared> shared_;
    std::vector<NullAdapter> adapters_;
};

} // namespace kv::platform
