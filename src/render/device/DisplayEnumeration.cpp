/*
 * Asks the graphics system what its adapters can do and turns the answers into lists of device
 * combos. For each adapter the display modes are collected first and the device types probed
 * after, because combos are built from the modes in that list. A device type then goes one of
 * three ways: dropped, offered unchecked, or checked mode by mode. The public minimum fields steer
 * the filtering, so they must be set before enumerate runs. The system pointer is borrowed for
 * that call alone, and the private steps rely on it being set.
 */
#include "render/device/DisplayEnumeration.h"

#include "core/log/Logger.h"
#include "platform/gfx/GfxResult.h"
#include "platform/gfx/GfxSystem.h"

#include <algorithm>

namespace kv {
namespace {

using namespace platform;

// enumerate pairs these with AdapterInfo::devices by index, so the order must match that array's
// and there must be no fewer than its three entries.
constexpr GfxDeviceType DEVICE_TYPES[] = {GFX_DEVICE_HAL, GFX_DEVICE_REF, GFX_DEVICE_SW};
constexpr GfxFormat BACK_BUFFER_FORMATS[] = {GFX_FORMAT_A8R8G8B8, GFX_FORMAT_X8R8G8B8};
constexpr GfxFormat DEPTH_STENCIL_FORMATS[] = {GFX_FORMAT_D16, GFX_FORMAT_D15S1, GFX_FORMAT_D24X8,
                                               GFX_FORMAT_D24S8, GFX_FORMAT_D24X4S4, GFX_FORMAT_D32};
constexpr int32_t LAST_MULTISAMPLE_TYPE = 16;
constexpr uint32_t PRESENT_INTERVALS[] = {GFX_PRESENT_INTERVAL_IMMEDIATE, GFX_PRESENT_INTERVAL_DEFAULT,
                                          GFX_PRESENT_INTERVAL_ONE,       GFX_PRESENT_INTERVAL_TWO,
                                          GFX_PRESENT_INTERVAL_THREE,     GFX_PRESENT_INTERVAL_FOUR};

// A format that is not a colour format counts as 0 bits, so it fails any positive minimum.
int32_t colorChannelBits(GfxFormat format)
{
    const GfxFormatInfo& info = gfxFormatInfo(format);
    return info.kind == GFX_FORMAT_KIND_COLOR ? info.colorBits : 0;
}

int32_t alphaChannelBits(GfxFormat format)
{
    const GfxFormatInfo& info = gfxFormatInfo(format);
    return info.kind == GFX_FORMAT_KIND_COLOR ? info.alphaBits : 0;
}

// Software processing (0) is listed for every device; the pure-device bit counts only on top of
// hardware transform. Both bits give {0, 1, 2, 3, 4, 5}, the pure bit alone just {0}.
std::vector<int32_t> vertexProcessingTypes(const GfxCaps& caps)
{
    std::vector<int32_t> types{0};
    if ((caps.devCaps & GFX_DEVCAPS_HWTRANSFORMANDLIGHT) != 0) {
        types.insert(types.end(), {1, 2, 3});
        if ((caps.devCaps & GFX_DEVCAPS_PUREDEVICE) != 0)
            types.insert(types.end(), {4, 5});
    }
    return types;
}

// A window shares the desktop's refresh, so it cannot wait for more than one.
std::vector<uint32_t> presentIntervals(const GfxCaps& caps, bool windowed)
{
    std::vector<uint32_t> intervals;
    for (const uint32_t interval : PRESENT_INTERVALS) {
        const bool multiple = interval == GFX_PRESENT_INTERVAL_TWO || interval == GFX_PRESENT_INTERVAL_THREE ||
                              interval == GFX_PRESENT_INTERVAL_FOUR;
        // The default interval is taken without a capability test, the others need their bit. A
        // window on a device with the bits for immediate, one and two gets immediate, default and
        // one.
        if (interval == GFX_PRESENT_INTERVAL_DEFAULT)
            intervals.push_back(interval);
        else if (!(windowed && multiple) && (caps.presentationIntervals & interval) != 0)
            intervals.push_back(interval);
    }
    return intervals;
}

// The caps failures that rule a device type out altogether; enumerateDevice treats
// GFX_ERR_NOT_AVAILABLE apart from these.
bool dropsDeviceType(GfxResult result)
{
    return result == GFX_ERR_OUT_OF_VIDEO_MEMORY || result == GFX_ERR_INVALID_DEVICE || result == GFX_ERR_INVALID_CALL;
}

} // namespace

const char* deviceTypeName(GfxDeviceType type)
{
    switch (type) {
    case GFX_DEVICE_HAL: return "HAL";
    case GFX_DEVICE_REF: return "REF";
    case GFX_DEVICE_SW: return "SW";
    }
    return "--unknown--";
}

bool DisplayEnumeration::enumerate(const GfxSystem* system)
{
    system_ = system;
    adapters_.clear();
    if (!system_)
        return logger().error("Can't initialize DirectX9");
    allowedAdapterFormats_ = {GFX_FORMAT_X8R8G8B8};
    bool anyCombo = false;
    const int32_t count = system_->adapterCount();
    for (int32_t ordinal = 0; ordinal < count; ++ordinal) {
        AdapterInfo adapter;
        adapter.adapterOrdinal = ordinal;
        // An adapter whose identifier cannot be read stays listed with a blank one, so a position
        // in adapters_ equals the adapter's ordinal.
        if (gfxFailed(system_->adapterIdentifier(ordinal, &adapter.identifier)))
            adapter.identifier = {};
        enumerateModes(adapter);
        for (size_t i = 0; i < adapter.devices.size(); ++i) {
            DeviceInfo& device = adapter.devices[i];
            // enumerateDevice reads both the ordinal and the type, so they are set before it; it
            // may then turn the ordinal to -1.
            device.adapterOrdinal = ordinal;
            device.type = DEVICE_TYPES[i];
            enumerateDevice(adapter, device);
            anyCombo = anyCombo || !device.combos.empty();
        }
        adapters_.push_back(std::move(adapter));
    }
    // The system is asked only here; it may go (the probe does) once a
    // device exists.
    system_ = nullptr;
    if (!anyCombo)
        return logger().error("Can't find valid video adapters for game render");
    return true;
}

void DisplayEnumeration::enumerateModes(AdapterInfo& adapter) const
{
    for (const GfxFormat format : allowedAdapterFormats_) {
        const int32_t count = system_->adapterModeCount(adapter.adapterOrdinal, format);
        for (int32_t index = 0; index < count; ++index) {
            GfxDisplayMode mode;
            if (gfxFailed(system_->adapterMode(adapter.adapterOrdinal, format, index, &mode)))
                continue;
            if (mode.width < minFullscreenWidth || mode.height < minFullscreenHeight ||
                colorChannelBits(mode.format) < minColorChannelBits)
                continue;
            // A mode reported twice would double its combos, so equal modes are kept once, in the
            // order first seen.
            if (std::find(adapter.modes.begin(), adapter.modes.end(), mode) == adapter.modes.end())
                adapter.modes.push_back(mode);
        }
    }
}

void DisplayEnumeration::enumerateDevice(const AdapterInfo& adapter, DeviceInfo& device) const
{
    const GfxResult result = system_->deviceCaps(adapter.adapterOrdinal, device.type, &device.caps);
    if (gfxFailed(result)) {
        logger().warning("Can't get device(%i,%i) [%s] caps: %s", adapter.adapterOrdinal, static_cast<int>(device.type),
                         deviceTypeName(device.type), gfxResultText(result));
        // A dropped type returns with its combo list still empty. A failure that matches neither
        // test below is only logged, and the checked path goes on, where the system must still
        // accept each combination.
        if (dropsDeviceType(result)) {
            device.adapterOrdinal = -1;
            return;
        }
        if (result == GFX_ERR_NOT_AVAILABLE) {
            buildUncheckedCombos(adapter, device);
            return;
        }
    }
    buildCheckedCombos(adapter, device);
}

std::vector<GfxFormat> DisplayEnumeration::backBufferFormats() const
{
    std::vector<GfxFormat> formats;
    for (const GfxFormat format : BACK_BUFFER_FORMATS) {
        // The default minimum of 0 lets both formats through; a minimum of 1 leaves only A8R8G8B8,
        // as X8R8G8B8 carries no alpha.
        if (alphaChannelBits(format) >= minAlphaChannelBits)
            formats.push_back(format);
    }
    return formats;
}

DeviceCombo DisplayEnumeration::comboFor(const AdapterInfo& adapter, const DeviceInfo& device,
                                         const GfxDisplayMode& mode, GfxFormat backBuffer, bool windowed)
{
    DeviceCombo combo;
    combo.adapterOrdinal = adapter.adapterOrdinal;
    combo.mode = mode;
    combo.deviceType = device.type;
    combo.adapterFormat = mode.format;
    combo.backBufferFormat = backBuffer;
    combo.windowed = windowed;
    return combo;
}

// A device type that cannot say what it can do is offered every mode as it
// is; creating the device is the test.
void DisplayEnumeration::buildUncheckedCombos(const AdapterInfo& adapter, DeviceInfo& device) const
{
    for (const GfxDisplayMode& mode : adapter.modes) {
        for (const GfxFormat backBuffer : backBufferFormats()) {
            for (const bool windowed : {true, false}) {
                DeviceCombo combo = comboFor(adapter, device, mode, backBuffer, windowed);
                if (usesDepthBuffer)
                    combo.depthStencilFormats = {GFX_FORMAT_D16};
                // No support is queried on this path, so there is one multisample entry and at
                // most one depth format, and the vertex-processing list stays empty.
                combo.multiSampleTypes = {{GFX_MULTISAMPLE_NONE, 1}};
                combo.presentIntervals = presentIntervals(device.caps, windowed);
                device.combos.push_back(std::move(combo));
            }
        }
    }
}

void DisplayEnumeration::buildCheckedCombos(const AdapterInfo& adapter, DeviceInfo& device) const
{
    for (const GfxDisplayMode& mode : adapter.modes) {
        for (const GfxFormat backBuffer : backBufferFormats()) {
            for (const bool windowed : {true, false}) {
                // The answer can differ between a window and full screen, so each form is asked
                // for separately and may be left out alone.
                if (gfxFailed(system_->checkDeviceType(adapter.adapterOrdinal, device.type, mode.format, backBuffer,
                                                       windowed)))
                    continue;
                DeviceCombo combo = comboFor(adapter, device, mode, backBuffer, windowed);
                fillDepthStencilFormats(combo);
                fillMultiSampleTypes(combo);
                combo.vertexProcessingTypes = vertexProcessingTypes(device.caps);
                combo.presentIntervals = presentIntervals(device.caps, windowed);
                device.combos.push_back(std::move(combo));
            }
        }
    }
}

// A format must pass three tests: enough bits, usable as a depth surface under the adapter format,
// and a match with the combo's back buffer. If minStencilBits were 1, D16, D24X8 and D32 would
// fall at the first. Without a depth buffer the list stays empty. The combo's ordinal, type and
// formats must be filled in before the call.
void DisplayEnumeration::fillDepthStencilFormats(DeviceCombo& combo) const
{
    if (!usesDepthBuffer)
        return;
    for (const GfxFormat format : DEPTH_STENCIL_FORMATS) {
        const GfxFormatInfo& info = gfxFormatInfo(format);
        if (info.depthBits < minDepthBits || info.stencilBits < minStencilBits)
            continue;
        if (gfxFailed(system_->checkDeviceFormat(combo.adapterOrdinal, combo.deviceType, combo.adapterFormat,
                                                 GFX_USAGE_DEPTHSTENCIL, GFX_RESOURCE_SURFACE, format)))
            continue;
        if (gfxFailed(system_->checkDepthStencilMatch(combo.adapterOrdinal, combo.deviceType, combo.adapterFormat,
                                                      combo.backBufferFormat, format)))
            continue;
        combo.depthStencilFormats.push_back(format);
    }
}

void DisplayEnumeration::fillMultiSampleTypes(DeviceCombo& combo) const
{
    for (int32_t type = GFX_MULTISAMPLE_NONE; type <= LAST_MULTISAMPLE_TYPE; ++type) {
        const auto multiSample = static_cast<GfxMultisampleType>(type);
        int32_t qualityLevels = 0;
        // Refused types leave no gap, so an index into the list counts accepted types and is not
        // the type's own value: if only none, 2 and 4 samples are accepted, 4 samples sits at
        // index 2.
        if (gfxSucceeded(system_->checkDeviceMultiSampleType(combo.adapterOrdinal, combo.deviceType,
                                                             combo.backBufferFormat, combo.windowed, multiSample,
                                                             &qualityLevels)))
            combo.multiSampleTypes.push_back({multiSample, qualityLevels});
    }
}

} // namespace kv
