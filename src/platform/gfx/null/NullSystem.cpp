/*
 * Answers display and format queries from a list of configured adapters and creates null devices
 * that share the system's log and script. The four check methods go through findUsable, which asks
 * deviceCaps, so a failure scripted for "deviceCaps" also reaches them and is used up by them.
 * Mode queries depend on the adapter alone, not on a device type. createDevice applies its checks
 * in a fixed order and asks its own script entry last.
 */
#include "platform/gfx/null/NullSystem.h"

#include "platform/gfx/GfxDisplayModes.h"
#include "platform/gfx/GfxResourceChecks.h"

#include <algorithm>
#include <cstring>

namespace kv::platform {

namespace {

template <class T>
double systemNumber(T value)
{
    return static_cast<double>(value);
}

template <class T>
bool contains(const std::vector<T>& list, const T& value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

} // namespace

// Each system starts its own log, script and resource counter; the devices it creates are handed
// the same shared pointer.
NullSystem::NullSystem(std::vector<NullAdapter> adapters)
    : shared_(std::make_shared<NullShared>()), adapters_(std::move(adapters))
{
}

GfxCaps NullSystem::defaultCaps()
{
    GfxCaps caps;
    // The device type here is only a starting value: deviceCaps overwrites it, and the adapter
    // ordinal, in the copy it hands out.
    caps.deviceType = GFX_DEVICE_HAL;
    caps.devCaps = GFX_DEVCAPS_HWTRANSFORMANDLIGHT | GFX_DEVCAPS_PUREDEVICE;
    caps.presentationIntervals = GFX_PRESENT_INTERVAL_IMMEDIATE | GFX_PRESENT_INTERVAL_ONE | GFX_PRESENT_INTERVAL_TWO
        | GFX_PRESENT_INTERVAL_THREE | GFX_PRESENT_INTERVAL_FOUR;
    caps.textureFilterCaps = GFX_FILTERCAPS_MINFPOINT | GFX_FILTERCAPS_MINFLINEAR | GFX_FILTERCAPS_MINFANISOTROPIC
        | GFX_FILTERCAPS_MIPFPOINT | GFX_FILTERCAPS_MIPFLINEAR | GFX_FILTERCAPS_MAGFPOINT | GFX_FILTERCAPS_MAGFLINEAR
        | GFX_FILTERCAPS_MAGFANISOTROPIC;
    caps.cubeTextureFilterCaps = caps.textureFilterCaps;
    caps.textureAddressCaps = GFX_ADDRESSCAPS_WRAP | GFX_ADDRESSCAPS_MIRROR | GFX_ADDRESSCAPS_CLAMP
        | GFX_ADDRESSCAPS_BORDER | GFX_ADDRESSCAPS_INDEPENDENTUV | GFX_ADDRESSCAPS_MIRRORONCE;
    caps.maxTextureWidth = 4096;
    caps.maxTextureHeight = 4096;
    caps.maxAnisotropy = 16;
    caps.vertexShaderMajor = 2;
    caps.pixelShaderMajor = 2;
    return caps;
}

NullAdapter NullSystem::defaultAdapter()
{
    NullAdapter adapter;
    // The limit is one less than the array. strncpy fills the rest up to that limit with zeros, so
    // a name shorter than the limit ends up terminated.
    std::strncpy(adapter.identifier.description, "Null display adapter", sizeof(adapter.identifier.description) - 1);
    std::strncpy(adapter.identifier.driver, "null", sizeof(adapter.identifier.driver) - 1);
    adapter.modes = {{640, 480, 60, GFX_FORMAT_X8R8G8B8}, {800, 600, 60, GFX_FORMAT_X8R8G8B8},
        {1024, 768, 60, GFX_FORMAT_X8R8G8B8}, {1280, 1024, 60, GFX_FORMAT_X8R8G8B8},
        {1920, 1080, 60, GFX_FORMAT_X8R8G8B8}};
    adapter.desktop = {1920, 1080, 60, GFX_FORMAT_X8R8G8B8};
    adapter.halCaps = defaultCaps();
    adapter.backBufferFormats = {GFX_FORMAT_A8R8G8B8, GFX_FORMAT_X8R8G8B8};
    adapter.depthFormats = {GFX_FORMAT_D16, GFX_FORMAT_D24X8, GFX_FORMAT_D24S8, GFX_FORMAT_D32};
    adapter.multiSampleTypes = {{GFX_MULTISAMPLE_NONE, 1}, {GFX_MULTISAMPLE_NONMASKABLE, 1},
        {GFX_MULTISAMPLE_2, 1}, {GFX_MULTISAMPLE_4, 1}};
    return adapter;
}

// Returns a pointer into adapters_, or null for an index out of range. Adding or removing entries
// through adapters() can invalidate it, so it is not to be kept.
const NullAdapter* NullSystem::find(int32_t adapter) const
{
    return adapter >= 0 && adapter < adapterCount() ? &adapters_[static_cast<size_t>(adapter)] : nullptr;
}

const NullAdapter* NullSystem::findUsable(int32_t adapter, GfxDeviceType type) const
{
    // The capabilities are thrown away; only the result counts. Each call may use up one scripted
    // "deviceCaps" failure.
    GfxCaps caps;
    return gfxSucceeded(deviceCaps(adapter, type, &caps)) ? find(adapter) : nullptr;
}

GfxResult NullSystem::adapterIdentifier(int32_t adapter, GfxAdapterIdentifier* identifier) const
{
    const NullAdapter* found = find(adapter);
    if (!found || !identifier) {
        return GFX_ERR_INVALID_CALL;
    }
    *identifier = found->identifier;
    return GFX_OK;
}

// Counts the same filtered list that adapterMode indexes, so indices from 0 to the count less one
// are valid there as long as the adapter's modes do not change between the calls. An unknown
// adapter has 0 modes.
int32_t NullSystem::adapterModeCount(int32_t adapter, GfxFormat format) const
{
    const NullAdapter* found = find(adapter);
    return found ? static_cast<int32_t>(gfxModesOfFormat(gfxFilterModes(found->modes), format).size()) : 0;
}

GfxResult NullSystem::adapterMode(int32_t adapter, GfxFormat format, int32_t index, GfxDisplayMode* mode) const
{
    const NullAdapter* found = find(adapter);
    if (!found || !mode) {
        return GFX_ERR_INVALID_CALL;
    }
    const std::vector<GfxDisplayMode> modes = gfxModesOfFormat(gfxFilterModes(found->modes), format);
    if (index < 0 || index >= static_cast<int32_t>(modes.size())) {
        return GFX_ERR_INVALID_CALL;
    }
    *mode = modes[static_cast<size_t>(index)];
    return GFX_OK;
}

GfxResult NullSystem::adapterDisplayMode(int32_t adapter, GfxDisplayMode* mode) const
{
    const NullAdapter* found = find(adapter);
    if (!found || !mode) {
        return GFX_ERR_INVALID_CALL;
    }
    *mode = found->desktop;
    return GFX_OK;
}

GfxResult NullSystem::deviceCaps(int32_t adapter, GfxDeviceType type, GfxCaps* caps) const
{
    const NullAdapter* found = find(adapter);
    if (!found || !caps) {
        return GFX_ERR_INVALID_CALL;
    }
    // Types other than the three below stay refused. The reference and software types answer with
    // their configured results, and on success they too report halCaps.
    GfxResult result = GFX_ERR_INVALID_DEVICE;
    if (type == GFX_DEVICE_HAL) {
        result = GFX_OK;
    } else if (type == GFX_DEVICE_REF) {
        result = found->refCapsResult;
    } else if (type == GFX_DEVICE_SW) {
        result = found->swCapsResult;
    }
    // Asked even when the type is already refused, so that call also uses up a scripted failure. A
    // scripted failure replaces the result, but GFX_OK from the script does not undo a refusal.
    const GfxResult scripted = shared_->script.take("deviceCaps");
    if (gfxFailed(scripted)) {
        result = scripted;
    }
    // On failure the caller's structure is left untouched.
    if (gfxSucceeded(result)) {
        *caps = found->halCaps;
        caps->deviceType = type;
        caps->adapterOrdinal = adapter;
    }
    return result;
}

GfxResult NullSystem::checkDeviceType(int32_t adapter, GfxDeviceType type, GfxFormat adapterFormat,
    GfxFormat backBufferFormat, bool windowed) const
{
    // Of the four check methods only this one is recorded. The windowed flag goes into the log and
    // has no effect on the answer.
    shared_->log.add("checkDeviceType", {systemNumber(adapter), systemNumber(type), systemNumber(adapterFormat), systemNumber(backBufferFormat),
        systemNumber(windowed)});
    const NullAdapter* found = findUsable(adapter, type);
    if (!found || adapterFormat != GFX_FORMAT_X8R8G8B8) {
        return GFX_ERR_NOT_AVAILABLE;
    }
    return contains(found->backBufferFormats, backBufferFormat) ? GFX_OK : GFX_ERR_NOT_AVAILABLE;
}

GfxResult NullSystem::checkDeviceFormat(int32_t adapter, GfxDeviceType type, GfxFormat, uint32_t usage,
    GfxResourceType resourceType, GfxFormat format) const
{
    const NullAdapter* found = findUsable(adapter, type);
    if (!found) {
        return GFX_ERR_NOT_AVAILABLE;
    }
    // Depth usage is tested first, so a request with both usage bits is judged as a depth request.
    // It passes only for a plain surface in one of the adapter's depth formats; a texture is
    // refused.
    if ((usage & GFX_USAGE_DEPTHSTENCIL) != 0) {
        return resourceType == GFX_RESOURCE_SURFACE && contains(found->depthFormats, format) ? GFX_OK
                                                                                           : GFX_ERR_NOT_AVAILABLE;
    }
    if ((usage & GFX_USAGE_RENDERTARGET) != 0) {
        return gfxIsRenderTargetFormat(format) ? GFX_OK : GFX_ERR_NOT_AVAILABLE;
    }
    return gfxIsTextureFormat(format) ? GFX_OK : GFX_ERR_NOT_AVAILABLE;
}

GfxResult NullSystem::checkDepthStencilMatch(int32_t adapter, GfxDeviceType type, GfxFormat,
    GfxFormat renderTargetFormat, GfxFormat depthStencilFormat) const
{
    const NullAdapter* found = findUsable(adapter, type);
    if (!found || !gfxIsRenderTargetFormat(renderTargetFormat)) {
        return GFX_ERR_NOT_AVAILABLE;
    }
    // There are no forbidden pairs: a render target format that passed the test above goes with
    // each depth format the adapter lists.
    return contains(found->depthFormats, depthStencilFormat) ? GFX_OK : GFX_ERR_NOT_AVAILABLE;
}

GfxResult NullSystem::checkDeviceMultiSampleType(int32_t adapter, GfxDeviceType type, GfxFormat surfaceFormat, bool,
    GfxMultisampleType multiSample, int32_t* qualityLevels) const
{
    // Zeroed before the checks, so a refusal leaves 0 levels. The pointer may be null when the
    // caller only wants to know whether the type is accepted.
    if (qualityLevels) {
        *qualityLevels = 0;
    }
    const NullAdapter* found = findUsable(adapter, type);
    if (!found || (!gfxIsRenderTargetFormat(surfaceFormat) && !gfxIsDepthFormat(surfaceFormat))) {
        return GFX_ERR_NOT_AVAILABLE;
    }
    for (const auto& [accepted, levels] : found->multiSampleTypes) {
        if (accepted == multiSample) {
            if (qualityLevels) {
                *qualityLevels = levels;
            }
            return GFX_OK;
        }
    }
    return GFX_ERR_NOT_AVAILABLE;
}

GfxResult NullSystem::createDevice(int32_t adapter, GfxDeviceType type, uint32_t createFlags,
    const GfxPresentParameters& parameters, std::unique_ptr<GfxDevice>* device)
{
    shared_->log.add("createDevice", {systemNumber(adapter), systemNumber(type), systemNumber(createFlags), systemNumber(parameters.backBufferWidth),
        systemNumber(parameters.backBufferHeight), systemNumber(parameters.backBufferFormat), systemNumber(parameters.windowed)});
    if (!device) {
        return GFX_ERR_INVALID_CALL;
    }
    // Cleared before the remaining checks, so a failure leaves the caller with a null pointer. A
    // device the caller still held there is destroyed now, before a new one is made.
    device->reset();
    const NullAdapter* found = find(adapter);
    if (!found) {
        return GFX_ERR_INVALID_CALL;
    }
    GfxCaps caps;
    // This also consults the "deviceCaps" script entry, so a failure scripted for that name stops
    // device creation too.
    GfxResult result = deviceCaps(adapter, type, &caps);
    if (gfxSucceeded(result)) {
        result = gfxCheckPresentParameters(caps, parameters);
    }
    if (gfxSucceeded(result) && !contains(found->backBufferFormats, parameters.backBufferFormat)) {
        result = GFX_ERR_NOT_AVAILABLE;
    }
    if (gfxSucceeded(result)) {
        // Asked last, so an attempt refused earlier does not use up a scripted failure. After
        // failNext("createDevice", r), a request with an unsupported back buffer format gets
        // GFX_ERR_NOT_AVAILABLE, and the next valid request gets r.
        result = shared_->script.take("createDevice");
    }
    if (gfxSucceeded(result)) {
        *device = std::make_unique<NullDevice>(shared_, caps, parameters);
    }
    return result;
}

} // namespace kv::platform
