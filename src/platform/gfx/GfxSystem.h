// The display side: adapters (one per display), their modes and capabilities,
// format checks, and device creation. Created once, before any window.
#pragma once

#include "platform/gfx/GfxDevice.h"

#include <memory>

namespace kv::platform {

class GfxSystem {
public:
    virtual ~GfxSystem() = default;
    GfxSystem() = default;
    GfxSystem(const GfxSystem&) = delete;
    GfxSystem& operator=(const GfxSystem&) = delete;

    virtual int32_t adapterCount() const = 0;
    virtual GfxResult adapterIdentifier(int32_t adapter, GfxAdapterIdentifier* identifier) const = 0;
    // Modes of at least 640x480, without repeats, smallest first.
    virtual int32_t adapterModeCount(int32_t adapter, GfxFormat format) const = 0;
    virtual GfxResult adapterMode(int32_t adapter, GfxFormat format, int32_t index, GfxDisplayMode* mode) const = 0;
    virtual GfxResult adapterDisplayMode(int32_t adapter, GfxDisplayMode* mode) const = 0;
    virtual GfxResult deviceCaps(int32_t adapter, GfxDeviceType type, GfxCaps* caps) const = 0;
    virtual GfxResult checkDeviceType(int32_t adapter, GfxDeviceType type, GfxFormat adapterFormat,
        GfxFormat backBufferFormat, bool windowed) const = 0;
    virtual GfxResult checkDeviceFormat(int32_t adapter, GfxDeviceType type, GfxFormat adapterFormat, uint32_t usage,
        GfxResourceType resourceType, GfxFormat format) const = 0;
    virtual GfxResult checkDepthStencilMatch(int32_t adapter, GfxDeviceType type, GfxFormat adapterFormat,
        GfxFormat renderTargetFormat, GfxFormat depthStencilFormat) const = 0;
    // qualityLevels may be null.
    virtual GfxResult checkDeviceMultiSampleType(int32_t adapter, GfxDeviceType type, GfxFormat surfaceFormat,
        bool windowed, GfxMultisampleType multiSample, int32_t* qualityLevels) const = 0;
    virtual GfxResult createDevice(int32_t adapter, GfxDeviceType type, uint32_t createFlags,
        const GfxPresentParameters& parameters, std::unique_ptr<GfxDevice>* device) = 0;
};

} // namespace kv::platform
