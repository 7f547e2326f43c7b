// What the device is made with: the present parameters of the current
// settings and the device combination they fit, the texture filters and
// addressing the device allows, and the gamma ramp.
#include "core/log/Logger.h"
#include "platform/gfx/GfxSystem.h"
#include "render/device/GammaRamp.h"
#include "render/device/VideoCore.h"
#include "render/device/VideoDevice.h"

#include <algorithm>
#include <iterator>

namespace kv {

using namespace platform;

namespace {

// The presentation intervals the settings' vSync index asks for, in index order.
constexpr uint32_t PRESENT_INTERVALS[] = {GFX_PRESENT_INTERVAL_IMMEDIATE, GFX_PRESENT_INTERVAL_DEFAULT,
                                          GFX_PRESENT_INTERVAL_ONE,       GFX_PRESENT_INTERVAL_TWO,
                                          GFX_PRESENT_INTERVAL_THREE,     GFX_PRESENT_INTERVAL_FOUR};

template <typename T>
bool contains(const std::vector<T>& list, T value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

// Leaves the refresh rate out, because buildPresentParameters first searches the matching
// combinations for the best rate and only then compares it.
bool sameMode(const DeviceCombo& combo, GfxFormat format, int32_t width, int32_t height, bool windowed)
{
    return combo.backBufferFormat == format && combo.mode.width == width && combo.mode.height == height &&
           combo.windowed == windowed;
}

// The interval asked for, or the next lower one the combination offers.
uint32_t presentInterval(const DeviceCombo& combo, int32_t vSync)
{
    // The index comes from settings files and scripts: anything past the
    // last interval asks for the last.
    const int32_t last = static_cast<int32_t>(std::size(PRESENT_INTERVALS)) - 1;
    // Walks down from the index asked for. With vSync 5 and a combination offering only the
    // default and one-refresh intervals, indices 5, 4 and 3 are passed over and index 2 is
    // returned.
    for (int32_t i = std::min(vSync, last); i >= 0; --i) {
        if (contains(combo.presentIntervals, PRESENT_INTERVALS[i]))
            return PRESENT_INTERVALS[i];
    }
    // Reached with a negative index, which skips the loop, or when the combination offers neither
    // the interval asked for nor a lower one.
    return GFX_PRESENT_INTERVAL_DEFAULT;
}

// Whether the settings' frequency choice gives the refresh aim rather than
// the desktop's rate.
bool userRefreshAim(int32_t desktopFrequency, const VideoSettings& settings)
{
    // A desktop rate of 0 or above 100 Hz is not taken as the aim, so the table decides even when
    // the setting is automatic. A desktop at 60 Hz with frequency 0 gives false, and 60 becomes
    // the aim.
    return desktopFrequency == 0 || desktopFrequency > 100 || settings.frequency != 0;
}

// Display refreshes per present for each presentation interval.
int32_t refreshesPerPresent(uint32_t interval)
{
    // The default case covers both the default and the one-refresh interval, which count as one
    // refresh each.
    switch (interval) {
    case GFX_PRESENT_INTERVAL_IMMEDIATE: return 0;
    case GFX_PRESENT_INTERVAL_TWO: return 2;
    case GFX_PRESENT_INTERVAL_THREE: return 3;
    case GFX_PRESENT_INTERVAL_FOUR: return 4;
    default: return 1;
    }
}

} // namespace

int32_t VideoDevice::refreshAim() const
{
    const VideoSettings& settings = core_.currentSettings();
    const int32_t desktop = core_.desktopFrequency();
    if (!userRefreshAim(desktop, settings))
        return desktop;
    // A frequency outside the table (from a script) aims as "automatic" does.
    const int32_t choices = static_cast<int32_t>(std::size(FREQUENCY_AIMS));
    const bool known = settings.frequency >= 0 && settings.frequency < choices;
    return FREQUENCY_AIMS[known ? settings.frequency : 0];
}

// Seconds from one present to the next: two refreshes at an aim of 60 Hz give 2 / 60, about 0.033.
// A result of 0 means there is no period to keep, because there is no device, presentation is
// immediate or the aim is not positive. The rate used is the aim, not the refresh rate stored in
// parameters_.
double VideoDevice::presentPeriod() const
{
    if (!device_)
        return 0.0;
    const int32_t refreshes = refreshesPerPresent(parameters_.presentationInterval);
    const int32_t aim = refreshAim();
    if (refreshes == 0 || aim <= 0)
        return 0.0;
    return static_cast<double>(refreshes) / static_cast<double>(aim);
}

// Searches the chosen adapter for the entry matching both the device type and the ordinal, and
// gives null when there is none. The pointer leads into the adapter's own list, so it must not be
// kept across a change of that list.
const DeviceInfo* VideoDevice::chosenDevice() const
{
    const AdapterInfo* adapter = chosenAdapter();
    if (!adapter)
        return nullptr;
    for (const DeviceInfo& device : adapter->devices) {
        if (device.type == deviceType_ && device.adapterOrdinal == adapterOrdinal_)
            return &device;
    }
    return nullptr;
}

// Null when no device is chosen, so callers have to check; the result lives as long as the
// DeviceInfo it points into.
const GfxCaps* VideoDevice::currentCaps() const
{
    const DeviceInfo* device = chosenDevice();
    return device ? &device->caps : nullptr;
}

bool VideoDevice::isLowDetail() const
{
    return lowEnd_ || core_.currentSettings().details == 0;
}

const VideoSettings& VideoDevice::currentSettings() const
{
    return core_.currentSettings();
}

// Picks a device combination in two passes, then fills parameters_ from it. Each return of false
// comes before vertexProcessingType_ or parameters_ is assigned, so a failure keeps the former
// values of both.
bool VideoDevice::buildPresentParameters()
{
    const VideoSettings& settings = core_.currentSettings();
    const DeviceInfo* device = chosenDevice();
    if (!device)
        return false;
    // The back buffer has an alpha channel only when depth of field is on and details is not 0.
    // The format also takes part in the search below, so a device without such a combination makes
    // the whole build fail.
    const GfxFormat format =
        settings.pp_depth == 1 && settings.details != 0 ? GFX_FORMAT_A8R8G8B8 : GFX_FORMAT_X8R8G8B8;
    const bool windowed = settings.windowMode != 0;
    int32_t width = settings.res_width;
    int32_t height = settings.res_height;
    if (windowed) {
        // A window takes the desktop's mode; the back buffer keeps its own size.
        const GfxSystem* system = core_.deviceSystem();
        GfxDisplayMode desktop;
        if (!system || gfxFailed(system->adapterDisplayMode(adapterOrdinal_, &desktop)))
            return false;
        width = desktop.width;
        height = desktop.height;
    }

    const int32_t aim = refreshAim();
    if (userRefreshAim(core_.desktopFrequency(), settings))
        logger().info("Use user frequency aim [%i]", aim);
    // First pass: the highest rate not above the aim. Rates of 60, 75 and 85 Hz with an aim of 75
    // give 75. If they are all above the aim this stays 0, and a full-screen search then succeeds
    // only with a combination whose rate is 0.
    int32_t bestRefresh = 0;
    for (const DeviceCombo& combo : device->combos) {
        if (sameMode(combo, format, width, height, windowed) && combo.mode.refreshRate <= aim)
            bestRefresh = std::max(bestRefresh, combo.mode.refreshRate);
    }
    // Second pass: the first combination with that rate. For a window the rate is ignored and the
    // first match of the desktop's mode is taken.
    const DeviceCombo* found = nullptr;
    for (const DeviceCombo& combo : device->combos) {
        if (sameMode(combo, format, width, height, windowed) && (windowed || combo.mode.refreshRate == bestRefresh)) {
            found = &combo;
            break;
        }
    }
    if (!found)
        return false;

    // Shaders run with mixed vertex processing where the device transforms
    // and lights in hardware; the fixed pipeline always in software.
    std::vector<int32_t> candidates = {VERTEX_PROCESSING_SOFTWARE};
    if (settings.details != 0)
        candidates.insert(candidates.begin(), VERTEX_PROCESSING_MIXED);
    vertexProcessingType_ = VERTEX_PROCESSING_SOFTWARE;
    // The order of the candidates is the order of preference, since the first one offered ends the
    // loop. Software processing also remains when the combination lists none of them.
    for (const int32_t candidate : candidates) {
        if (contains(found->vertexProcessingTypes, candidate)) {
            vertexProcessingType_ = candidate;
            break;
        }
    }

    GfxPresentParameters parameters;
    parameters.windowed = found->windowed;
    parameters.swapEffect = found->windowed ? GFX_SWAP_COPY : GFX_SWAP_DISCARD;
    parameters.backBufferCount = found->windowed ? 1 : 2;
    // A window shares the desktop's refresh, so it asks for no rate; full screen asks for the rate
    // the search settled on.
    parameters.fullScreenRefreshRate = found->windowed ? 0 : found->mode.refreshRate;
    parameters.presentationInterval = presentInterval(*found, settings.vSync);
    parameters.backBufferFormat = found->backBufferFormat;
    // Taken from the settings rather than from the combination, because a window's combination
    // carries the desktop's size. In full screen the two are equal, as sameMode required it.
    parameters.backBufferWidth = settings.res_width;
    parameters.backBufferHeight = settings.res_height;
    parameters.enableAutoDepthStencil = true;
    // D15S1 is the fallback whenever the combination does not list D24S8; both formats include
    // stencil bits.
    parameters.autoDepthStencilFormat =
        contains(found->depthStencilFormats, GFX_FORMAT_D24S8) ? GFX_FORMAT_D24S8 : GFX_FORMAT_D15S1;
    parameters.multiSampleType = GFX_MULTISAMPLE_NONE;
    parameters.multiSampleQuality = 0;
    const int32_t entries = static_cast<int32_t>(found->multiSampleTypes.size());
    if (!found->windowed && entries > 0) {
        // The setting is an index into this combination's list, so it is clamped to it: aa 5 with
        // three entries picks entry 2. Windows never get here and stay without multisampling.
        const int32_t index = std::clamp(settings.aa, 0, entries - 1);
        const MultiSampleEntry& entry = found->multiSampleTypes[static_cast<size_t>(index)];
        parameters.multiSampleType = entry.type;
        // Quality counts from 0, so four levels give 3, and an entry reporting no levels gives 0
        // instead of -1.
        parameters.multiSampleQuality = std::max(entry.qualityLevels - 1, 0);
    }
    // Must be stored before setupTextureFilter and logMode run, as both read parameters_.
    parameters_ = parameters;

    setupTextureFilter();
    buildGammaRamp(settings.gamma);
    logMode();
    return true;
}

void VideoDevice::logMode() const
{
    const GfxPresentParameters& p = parameters_;
    logger().systemInfo("Screen [%i][%i](%i)+[%i] (AA [%i][%i]) %ix%i, %i Hz, %sbit%s",
                        static_cast<int32_t>(p.backBufferFormat), static_cast<int32_t>(p.autoDepthStencilFormat),
                        p.backBufferCount, static_cast<int32_t>(p.presentationInterval),
                        static_cast<int32_t>(p.multiSampleType), p.multiSampleQuality, p.backBufferWidth,
                        p.backBufferHeight, p.fullScreenRefreshRate,
                        p.autoDepthStencilFormat == GFX_FORMAT_D16 ? "16" : "32", p.windowed ? ", Window mode" : "");
}

// Derives the sampler filters, the anisotropy and the address modes from the device's caps and the
// texture setting. It reads the back-buffer size from parameters_, so those have to be current
// when it is called.
void VideoDevice::setupTextureFilter()
{
    const GfxCaps* caps = currentCaps();
    // Default caps stand in when no device is chosen, so the masks, anisotropy and address modes
    // still get defined values.
    const GfxCaps none;
    const GfxCaps& used = caps ? *caps : none;
    const FilterMasks masks = filterMasksOf(used);
    maxAnisotropy_ = used.maxAnisotropy;
    int32_t level = 2;
    switch (core_.currentSettings().texture) {
    case 1:
        level = 3;
        // Half the device's maximum, with the fraction cut off: 16 gives 8.
        anisotropy_ = static_cast<int32_t>(static_cast<float>(maxAnisotropy_) * 0.5f);
        break;
    case 2:
        level = 3;
        anisotropy_ = maxAnisotropy_;
        break;
    default: anisotropy_ = 1; break;
    }
    const VideoSettings& settings = core_.currentSettings();
    // The build copies the settings' resolution into the back buffer, so this is false right after
    // it. It can become true when the settings in force later name a smaller size.
    const bool larger =
        parameters_.backBufferWidth > settings.res_width || parameters_.backBufferHeight > settings.res_height;
    for (int32_t kind = 0; kind < SAMPLER_KIND_COUNT; ++kind) {
        SamplerFilterPair& pair = samplerFilters_[static_cast<size_t>(kind)];
        // The member function of the same name would hide the free one, hence the kv:: qualifier.
        // The filters held so far go in as the current ones, and the high-quality set uses level 3
        // whatever the texture setting says.
        pair.normal = kv::chooseSamplerFilters(kind, level, masks, larger, pair.normal);
        pair.highQuality = kv::chooseSamplerFilters(kind, 3, masks, larger, pair.highQuality);
    }
    addressModes_ = addressModesOf(used);
    buildGammaRamp(settings.gamma);
}

// Answers for a level the caller names and stores nothing, unlike setupTextureFilter. A kind
// outside the table passes an empty triple as the current filters instead of indexing past
// samplerFilters_.
FilterTriple VideoDevice::chooseSamplerFilters(int32_t kind, int32_t level)
{
    const GfxCaps* caps = currentCaps();
    const FilterMasks masks = caps ? filterMasksOf(*caps) : FilterMasks{};
    const VideoSettings& settings = core_.currentSettings();
    const bool larger =
        parameters_.backBufferWidth > settings.res_width || parameters_.backBufferHeight > settings.res_height;
    const FilterTriple current =
        kind >= 0 && kind < SAMPLER_KIND_COUNT ? samplerFilters_[static_cast<size_t>(kind)].normal : FilterTriple{};
    return kv::chooseSamplerFilters(kind, level, masks, larger, current);
}

// Only computes and keeps the ramp; nothing is sent to the device here.
void VideoDevice::buildGammaRamp(float gamma)
{
    gammaRamp_ = gammaRampFor(gamma);
}

} // namespace kv
