/*
 * Answers questions about displays, formats and sample counts from data gathered at start, and
 * makes the device. create() makes the context current, reads its limits and refuses to build a
 * system without GL 4.5 or a display. The queries then work on the stored mode lists and limits
 * without calling GL themselves. createDevice() makes the shared context current again and hands
 * context and limits to a new device, which reaches the caller only if it initializes.
 */
#include "platform/gfx/gl/GlSystem.h"

#include "platform/PortingChoices.h"
#include "platform/gfx/GfxDisplayModes.h"
#include "platform/gfx/GfxResourceChecks.h"
#include "platform/gfx/gl/GlDevice.h"
#include "platform/gfx/gl/GlFormats.h"
#include "platform/log/LogSink.h"

#include <malloc.h>

#include <cstring>

namespace kv::platform {

namespace {

// Mesa's software rasterizers name themselves so.
bool softwareRasterizer(const char* renderer)
{
    // Searched as a substring, so text before or after the name, such as a version, does not
    // matter.
    return std::strstr(renderer, "llvmpipe") != nullptr || std::strstr(renderer, "softpipe") != nullptr;
}

} // namespace

std::unique_ptr<GlSystem> GlSystem::create(std::shared_ptr<GlContext> context, std::vector<GfxDisplayInfo> displays)
{
    // The context has to be current before the limits are read, since GL queries answer for the
    // current context.
    if (!context || !context->makeCurrent()) {
        logError("Can't start the GL display system: %s", "no current GL context");
        return nullptr;
    }
    GlLimits limits;
    if (!glQueryLimits(&limits)) {
        logError("Can't start the GL display system: OpenGL 4.5 is required, the driver offers [%s]",
            limits.version);
        return nullptr;
    }
    if (displays.empty()) {
        logError("Can't start the GL display system: %s", "no display");
        return nullptr;
    }
    // This only logs; the system starts either way.
    if (!glAnisotropyBounded(limits.renderer)) {
        logInfo("No anisotropic filtering on [%s]: its filter's work per lookup has no bound", limits.renderer);
    }
    logInfo("GL renderer [%s], version [%s] on %s", limits.renderer, limits.version,
        context->describe().c_str());
    // M_TRIM_THRESHOLD sets how much free memory at the top of the heap glibc keeps before it
    // returns it to the system. The setting holds for the whole process, not just for GL.
    if (softwareRasterizer(limits.renderer)) {
        // The frames' state memory stays in the process (PortingChoices.h).
        mallopt(M_TRIM_THRESHOLD, SOFTWARE_RASTERIZER_KEPT_MEMORY);
    }
    // The constructor is private, so std::make_unique can't reach it.
    return std::unique_ptr<GlSystem>(new GlSystem(std::move(context), std::move(displays), limits));
}

GlSystem::GlSystem(std::shared_ptr<GlContext> context, std::vector<GfxDisplayInfo> displays, const GlLimits& limits)
    : context_(std::move(context)), displays_(std::move(displays)), limits_(limits)
{
    // Filtering once here keeps the lists fixed afterwards, so an index below adapterModeCount()
    // stays valid for adapterMode().
    for (GfxDisplayInfo& display : displays_) {
        display.modes = gfxFilterModes(display.modes);
    }
}

std::vector<GfxDisplayInfo> GlSystem::headlessDisplays()
{
    GfxDisplayInfo display;
    display.modes = {{640, 480, 60, GFX_FORMAT_X8R8G8B8}, {800, 600, 60, GFX_FORMAT_X8R8G8B8},
        {1024, 768, 60, GFX_FORMAT_X8R8G8B8}, {1280, 720, 60, GFX_FORMAT_X8R8G8B8},
        {1280, 1024, 60, GFX_FORMAT_X8R8G8B8}, {1920, 1080, 60, GFX_FORMAT_X8R8G8B8}};
    display.desktop = {1920, 1080, 60, GFX_FORMAT_X8R8G8B8};
    return {display};
}

// Shared test of the format checks, which answer a bad adapter and a wrong device type with the
// same code. The other queries test the adapter themselves to return GFX_ERR_INVALID_CALL for it.
bool GlSystem::usable(int32_t adapter, GfxDeviceType type) const
{
    return adapter >= 0 && adapter < adapterCount() && type == GFX_DEVICE_HAL;
}

GfxResult GlSystem::adapterIdentifier(int32_t adapter, GfxAdapterIdentifier* identifier) const
{
    if (adapter < 0 || adapter >= adapterCount() || !identifier) {
        return GFX_ERR_INVALID_CALL;
    }
    *identifier = {};
    // strncpy writes no terminator when the text fills the count. The structure was zeroed above
    // and one byte is held back, so a long name is cut short but still ends in 0.
    std::strncpy(identifier->description, GFX_ADAPTER_DESCRIPTION, sizeof(identifier->description) - 1);
    std::strncpy(identifier->driver, limits_.renderer, sizeof(identifier->driver) - 1);
    return GFX_OK;
}

int32_t GlSystem::adapterModeCount(int32_t adapter, GfxFormat format) const
{
    // The result is a count, not a GfxResult, so a bad adapter reads as one without modes.
    if (adapter < 0 || adapter >= adapterCount()) {
        return 0;
    }
    return static_cast<int32_t>(gfxModesOfFormat(displays_[static_cast<size_t>(adapter)].modes, format).size());
}

GfxResult GlSystem::adapterMode(int32_t adapter, GfxFormat format, int32_t index, GfxDisplayMode* mode) const
{
    if (adapter < 0 || adapter >= adapterCount() || !mode) {
        return GFX_ERR_INVALID_CALL;
    }
    // index counts within the modes of this format, not within the display's whole list. The same
    // filter as in adapterModeCount() keeps count and index in step.
    const std::vector<GfxDisplayMode> modes = gfxModesOfFormat(displays_[static_cast<size_t>(adapter)].modes, format);
    if (index < 0 || index >= static_cast<int32_t>(modes.size())) {
        return GFX_ERR_INVALID_CALL;
    }
    *mode = modes[static_cast<size_t>(index)];
    return GFX_OK;
}

GfxResult GlSystem::adapterDisplayMode(int32_t adapter, GfxDisplayMode* mode) const
{
    if (adapter < 0 || adapter >= adapterCount() || !mode) {
        return GFX_ERR_INVALID_CALL;
    }
    *mode = displays_[static_cast<size_t>(adapter)].desktop;
    return GFX_OK;
}

GfxResult GlSystem::deviceCaps(int32_t adapter, GfxDeviceType type, GfxCaps* caps) const
{
    if (adapter < 0 || adapter >= adapterCount() || !caps) {
        return GFX_ERR_INVALID_CALL;
    }
    // Only the hardware device exists; there is no reference rasterizer.
    if (type != GFX_DEVICE_HAL) {
        // The reference and software types are known but not offered; other values are not device
        // types at all, hence the different error.
        return type == GFX_DEVICE_REF || type == GFX_DEVICE_SW ? GFX_ERR_NOT_AVAILABLE : GFX_ERR_INVALID_DEVICE;
    }
    *caps = limits_.caps;
    // The stored caps are the same for all adapters, so the ordinal is set in the caller's copy.
    caps->adapterOrdinal = adapter;
    return GFX_OK;
}

GfxResult GlSystem::checkDeviceType(int32_t adapter, GfxDeviceType type, GfxFormat adapterFormat,
    GfxFormat backBufferFormat, bool) const
{
    // The adapter format must be X8R8G8B8, while the back buffer may also carry alpha. The
    // windowed flag has no influence.
    const bool formats = adapterFormat == GFX_FORMAT_X8R8G8B8
        && (backBufferFormat == GFX_FORMAT_A8R8G8B8 || backBufferFormat == GFX_FORMAT_X8R8G8B8);
    return usable(adapter, type) && formats ? GFX_OK : GFX_ERR_NOT_AVAILABLE;
}

GfxResult GlSystem::checkDeviceFormat(int32_t adapter, GfxDeviceType type, GfxFormat, uint32_t usage,
    GfxResourceType resourceType, GfxFormat format) const
{
    if (!usable(adapter, type)) {
        return GFX_ERR_NOT_AVAILABLE;
    }
    // Tested before the render target bit, so a request with both bits is judged as depth-stencil.
    // The adapter format is ignored.
    if ((usage & GFX_USAGE_DEPTHSTENCIL) != 0) {
        // GL has no 1- or 4-bit stencil buffers to offer as such.
        const bool native = format == GFX_FORMAT_D16 || format == GFX_FORMAT_D24X8 || format == GFX_FORMAT_D24S8
            || format == GFX_FORMAT_D32;
        return resourceType == GFX_RESOURCE_SURFACE && native ? GFX_OK : GFX_ERR_NOT_AVAILABLE;
    }
    if ((usage & GFX_USAGE_RENDERTARGET) != 0) {
        return gfxIsRenderTargetFormat(format) ? GFX_OK : GFX_ERR_NOT_AVAILABLE;
    }
    return gfxIsTextureFormat(format) ? GFX_OK : GFX_ERR_NOT_AVAILABLE;
}

GfxResult GlSystem::checkDepthStencilMatch(int32_t adapter, GfxDeviceType type, GfxFormat adapterFormat,
    GfxFormat renderTargetFormat, GfxFormat depthStencilFormat) const
{
    // Each format is judged by itself: the target here, the depth-stencil format by
    // checkDeviceFormat() as a surface.
    if (!gfxIsRenderTargetFormat(renderTargetFormat)) {
        return GFX_ERR_NOT_AVAILABLE;
    }
    return checkDeviceFormat(adapter, type, adapterFormat, GFX_USAGE_DEPTHSTENCIL, GFX_RESOURCE_SURFACE,
        depthStencilFormat);
}

GfxResult GlSystem::checkDeviceMultiSampleType(int32_t adapter, GfxDeviceType type, GfxFormat surfaceFormat, bool,
    GfxMultisampleType multiSample, int32_t* qualityLevels) const
{
    // Cleared before the checks, so a refused type leaves 0 levels. The pointer may be null when
    // only the result matters.
    if (qualityLevels) {
        *qualityLevels = 0;
    }
    if (!usable(adapter, type) || (!gfxIsRenderTargetFormat(surfaceFormat) && !gfxIsDepthFormat(surfaceFormat))) {
        return GFX_ERR_NOT_AVAILABLE;
    }
    // Stays 0 when no branch below finds support, which becomes GFX_ERR_NOT_AVAILABLE.
    int32_t levels = 0;
    if (multiSample == GFX_MULTISAMPLE_NONE) {
        levels = 1;
    } else if (multiSample == GFX_MULTISAMPLE_NONMASKABLE) {
        // Quality q stands for 2^(q+1) samples.
        for (int32_t samples = 2; samples <= limits_.maxSamples && levels < 4; samples *= 2) {
            // With maxSamples 8 the loop passes 2, 4 and 8 and gives 3 levels, qualities 0 to 2.
            // With 32 it stops after 16 samples, at the limit of 4 levels.
            ++levels;
        }
    } else if (gfxSampleCount(multiSample) > 1 && gfxSampleCount(multiSample) <= limits_.maxSamples) {
        // A type that names its sample count has a single quality level, provided the count fits
        // the driver's limit.
        levels = 1;
    }
    if (levels == 0) {
        return GFX_ERR_NOT_AVAILABLE;
    }
    if (qualityLevels) {
        *qualityLevels = levels;
    }
    return GFX_OK;
}

GfxResult GlSystem::createDevice(int32_t adapter, GfxDeviceType type, uint32_t, const GfxPresentParameters& parameters,
    std::unique_ptr<GfxDevice>* device)
{
    if (!device) {
        return GFX_ERR_INVALID_CALL;
    }
    // Each failure below leaves the caller with an empty pointer. A device still held here is
    // destroyed first, before the context is tested for use.
    device->reset();
    if (adapter < 0 || adapter >= adapterCount()) {
        return GFX_ERR_INVALID_CALL;
    }
    if (type != GFX_DEVICE_HAL) {
        return GFX_ERR_NOT_AVAILABLE;
    }
    // One context holds one GL state; a second device would trample it.
    if (context_->inUse() || !context_->makeCurrent()) {
        return GFX_ERR_NOT_AVAILABLE;
    }
    auto made = std::make_unique<GlDevice>(context_, limits_);
    const GfxResult result = made->initialize(parameters);
    // On failure the half-made device is destroyed when this method returns, and the caller gets
    // only the error code.
    if (gfxSucceeded(result)) {
        *device = std::move(made);
    }
    return result;
}

} // namespace kv::platform
