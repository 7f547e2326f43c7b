// The display side of the GL backend: one adapter per display, its modes, the
// capabilities of the GL context, format checks, and the device. The context
// is made first (on the main window, or without any for headless runs) and
// is shared by the devices made on it, one at a time.
#pragma once

#include "platform/gfx/GfxSystem.h"
#include "platform/gfx/gl/GlCaps.h"
#include "platform/gfx/gl/GlContext.h"

#include <vector>

namespace kv::platform {

struct GfxDisplayInfo {
    std::vector<GfxDisplayMode> modes;
    GfxDisplayMode desktop;
};

class GlSystem final : public GfxSystem {
public:
    // Null (with the reason logged) when the context is not a usable GL 4.5
    // compatibility context or there is no display.
    static std::unique_ptr<GlSystem> create(std::shared_ptr<GlContext> context, std::vector<GfxDisplayInfo> displays);
    // One display of the usual desktop modes, for runs without any display.
    static std::vector<GfxDisplayInfo> headlessDisplays();
    // Forces the decoding of DXT blocks on the CPU, as on drivers without them.
    void disableCompressedUploads() { limits_.s3tc = false; }

    const GlLimits& limits() const { return limits_; }

    int32_t adapterCount() const override { return static_cast<int32_t>(displays_.size()); }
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
    GlSystem(std::shared_ptr<GlContext> context, std::vector<GfxDisplayInfo> displays, const GlLimits& limits);
    bool usable(int32_t adapter, GfxDeviceType type) const;

    std::shared_ptr<GlContext> context_;
    std::vector<GfxDisplayInfo> displays_;
    GlLimits limits_;
};

} // namespace kv::platform
