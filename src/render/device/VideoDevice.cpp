/*
 * Enumerates the display adapters, picks the device to draw with, grades its hardware and lists
 * the resolutions it offers. The search reads the current settings record of the core and prefers
 * a device with shaders; when it has to take the fixed pipeline it also lowers that record. Its
 * choice is kept as an adapter ordinal and a device type, and later steps look the adapter up
 * again in the enumeration by that ordinal. The resolution list is filtered by the chosen device
 * type, so it has to be built after a successful search and before the enumeration is released.
 */
#include "render/device/VideoDevice.h"

#include "core/log/Logger.h"
#include "render/device/VideoCore.h"
#include "render/device/VideoMemoryQuery.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

namespace kv {
namespace {

using namespace platform;

constexpr uint64_t MEGABYTE = uint64_t{1} << 20;

// Only A to Z are changed, independent of the locale; other bytes pass through as they are.
std::string lowerDescription(const std::string& description)
{
    std::string lower = description;
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

// A plain range test also accepts negative char values, which std::isdigit does not allow.
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The model number of `digits` digits: the first run of at least that many
// digits, when it is exactly that long; else 0.
int32_t modelNumber(const std::string& text, size_t digits)
{
    size_t start = 0;
    while (start < text.size()) {
        if (!isDigit(text[start])) {
            ++start;
            continue;
        }
        size_t end = start;
        while (end < text.size() && isDigit(text[end]))
            ++end;
        if (end - start >= digits) {
            // A longer run ends the search instead of being cut: with digits 3, a text holding
            // 1600 gives 0, not 160.
            if (end - start != digits)
                return 0;
            int32_t number = 0;
            for (size_t i = start; i < end; ++i)
                number = number * 10 + (text[i] - '0');
            return number;
        }
        // A run that is too short is skipped, so with digits 4 the text "4 ti 4200" gives 4200.
        start = end;
    }
    return 0;
}

std::string adapterDescription(const AdapterInfo& adapter)
{
    // The description is a fixed array that may be filled to its last byte, so the length is
    // bounded by the array and not by a terminator.
    const char* text = adapter.identifier.description;
    return std::string(text, strnlen(text, sizeof(adapter.identifier.description)));
}

std::string resolutionName(int32_t ordinal, int32_t width, int32_t height)
{
    char name[128];
    // The first adapter's modes carry no prefix, the others a number counted from 1: ordinal 1 at
    // 1024x768 becomes "2) 1024x768".
    if (ordinal == 0)
        std::snprintf(name, sizeof(name), "%ix%i", width, height);
    else
        std::snprintf(name, sizeof(name), "%i) %ix%i", ordinal + 1, width, height);
    return name;
}

bool goesAfter(const ResolutionEntry& first, const ResolutionEntry& second)
{
    // Equal entries must not count as out of order: the test below uses >=, so sortResolutions
    // would swap them on every pass and never end.
    const bool same = first.adapterOrdinal == second.adapterOrdinal && first.width == second.width &&
                      first.height == second.height;
    // Adapter, width and height must all be at least as large. 800x600 goes after 640x480, but
    // 1280x720 and 1024x768 on one adapter have no order between them and keep their places.
    return !same && first.adapterOrdinal >= second.adapterOrdinal && first.width >= second.width &&
           first.height >= second.height;
}

} // namespace

// Rounds a byte count up to a whole step of 8, 32 or 64 MB, the step growing with the size. 120 MB
// uses the 64 MB step: one full step and a remainder make two, so the result is 128. Zero stays 0.
uint64_t videoMemoryMegabytes(uint64_t bytes)
{
    const uint64_t step = bytes <= 16 * MEGABYTE   ? 8 * MEGABYTE
                          : bytes <= 64 * MEGABYTE ? 32 * MEGABYTE
                                                   : 64 * MEGABYTE;
    const uint64_t steps = bytes / step + (bytes % step != 0 ? 1 : 0);
    return steps * (step / MEGABYTE);
}

void sortResolutions(std::vector<ResolutionEntry>& list)
{
    // Every swap puts a pair in order for good, so the passes end.
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (size_t i = 1; i < list.size(); ++i) {
            if (goesAfter(list[i - 1], list[i])) {
                std::swap(list[i - 1], list[i]);
                swapped = true;
            }
        }
    }
}

// The enumeration exists from the start because the other methods use it without a null check. The
// memory query is only borrowed and may be null.
VideoDevice::VideoDevice(VideoCore& core, const VideoMemoryQuery* memoryQuery)
    : core_(core), enumeration_(std::make_unique<DisplayEnumeration>()), memoryQuery_(memoryQuery)
{
}

VideoDevice::~VideoDevice() = default;

bool VideoDevice::findAdapter(const GfxSystem* system)
{
    logger().systemInfo("Find video adapter...");
    // These limits have to be in place before enumerate runs.
    enumeration_->minDepthBits = 16;
    enumeration_->usesDepthBuffer = true;
    if (!enumeration_->enumerate(system))
        return logger().systemError("Can't enumerate video adapter modes");

    VideoSettings& settings = core_.currentSettings();
    // Each search starts from cleared flags. nameMarkedLowMemory_ matters most, since
    // estimateAdapterClass only ever sets it and a mark from an earlier adapter would otherwise
    // stay.
    lowEnd_ = false;
    mediumClass_ = false;
    lowMemory_ = false;
    nameMarkedLowMemory_ = false;
    // Details 0 asks for the fixed pipeline, so the shader search is skipped and the fallback
    // below is taken directly.
    const DeviceInfo* shaderDevice = settings.details != 0 ? findShaderDevice(settings.adapter) : nullptr;
    if (!shaderDevice) {
        lowEnd_ = true;
        // The record itself is changed, so code that reads the current settings later sees the
        // options that were turned off.
        settings.details = 0;
        settings.water = 0;
        settings.waterReflection = 0;
        settings.shadows = 0;
        logger().info("Try connect to fixed pipeline");
        const DeviceInfo* device = findFixedPipelineDevice(settings.adapter);
        if (!device) {
            // The terminal shows the step's first error: it names the adapter
            // the settings asked for (say one that was unplugged since).
            const auto& adapters = enumeration_->adapters();
            const bool present = std::any_of(adapters.begin(), adapters.end(), [&](const AdapterInfo& adapter) {
                return adapter.adapterOrdinal == settings.adapter;
            });
            if (present)
                logger().error("Video adapter %i of the settings has no device the game can draw with",
                               settings.adapter);
            else
                logger().error("The settings ask for video adapter %i, but this machine has %zu (numbered from 0)",
                               settings.adapter, adapters.size());
            logger().info("All devices failed");
            return false;
        }
        choose(*device);
        logger().systemInfo("DirectX render device connected to FIXED PIPELINE adapter [%i:%s]", adapterOrdinal_,
                            deviceTypeName(deviceType_));
        // The name is not graded on this path, so the low-memory answer comes from the memory
        // query alone.
        checkLowMemory();
        return true;
    }
    logger().systemInfo("Detected vs%i.0 and ps%i.0", shaderDevice->caps.vertexShaderMajor,
                        shaderDevice->caps.pixelShaderMajor);
    // The choice must be stored first, because chosenAdapter finds the adapter by the stored
    // ordinal.
    choose(*shaderDevice);
    const std::string description = adapterDescription(*chosenAdapter());
    logger().systemInfo("Found Video accelerator: [%s]", description.c_str());
    logger().systemInfo("DirectX render device connected to [%i:%s]", adapterOrdinal_, deviceTypeName(deviceType_));
    lowEnd_ = false;
    // Grading the name comes before checkLowMemory, which reads the mark that grading may leave.
    mediumClass_ = estimateAdapterClass(description) < ADAPTER_CLASS_HIGH;
    checkLowMemory();
    return true;
}

// The result points into the enumeration's data, so it must not be kept past releaseEnumeration or
// another search.
const DeviceInfo* VideoDevice::findShaderDevice(int32_t ordinal) const
{
    for (const AdapterInfo& adapter : enumeration_->adapters()) {
        if (adapter.adapterOrdinal != ordinal)
            continue;
        for (const DeviceInfo& device : adapter.devices) {
            // The reference rasterizer is far too slow to play on.
            if (device.type == GFX_DEVICE_REF)
                continue;
            // A device without combos has no mode to run in, and both shader versions must reach
            // 2.
            if (!device.combos.empty() && device.caps.vertexShaderMajor >= 2 && device.caps.pixelShaderMajor >= 2)
                return &device;
        }
    }
    return nullptr;
}

// Accepts hardware devices only and ignores shader versions; null makes findAdapter fail.
const DeviceInfo* VideoDevice::findFixedPipelineDevice(int32_t ordinal) const
{
    for (const AdapterInfo& adapter : enumeration_->adapters()) {
        if (adapter.adapterOrdinal != ordinal)
            continue;
        for (const DeviceInfo& device : adapter.devices) {
            if (device.type == GFX_DEVICE_HAL && !device.combos.empty())
                return &device;
        }
    }
    return nullptr;
}

const AdapterInfo* VideoDevice::chosenAdapter() const
{
    for (const AdapterInfo& adapter : enumeration_->adapters()) {
        if (adapter.adapterOrdinal == adapterOrdinal_)
            return &adapter;
    }
    return nullptr;
}

void VideoDevice::choose(const DeviceInfo& device)
{
    adapterOrdinal_ = device.adapterOrdinal;
    deviceType_ = device.type;
}

// Starts from the high class and lets matching words and model numbers change it. The checks run
// in order and a later match overrides an earlier one.
int32_t VideoDevice::estimateAdapterClass(const std::string& description)
{
    const std::string name = lowerDescription(description);
    const auto has = [&name](const char* word) { return name.find(word) != std::string::npos; };
    const int32_t n4 = modelNumber(name, 4);
    const int32_t n3 = modelNumber(name, 3);
    int32_t adapterClass = ADAPTER_CLASS_HIGH;
    if (has("ati")) {
        if (n4 != 0) {
            // The bands are not monotonic, since higher numbers can belong to weaker models: 1600
            // is high, 7000 low, 9600 medium and 9700 high again.
            adapterClass = n4 < 1600   ? ADAPTER_CLASS_LOW
                           : n4 < 7000 ? ADAPTER_CLASS_HIGH
                           : n4 < 9600 ? ADAPTER_CLASS_LOW
                           : n4 < 9700 ? ADAPTER_CLASS_MEDIUM
                                       : ADAPTER_CLASS_HIGH;
        } else if (n3 != 0) {
            adapterClass = n3 < 600 ? ADAPTER_CLASS_LOW : n3 < 700 ? ADAPTER_CLASS_MEDIUM : ADAPTER_CLASS_HIGH;
        }
        if (has("rage") || has("mach") || has("264vt"))
            adapterClass = ADAPTER_CLASS_LOW;
    }
    if (has("nvidia")) {
        if (n4 != 0) {
            // 5700 is still low, 5701 to 6599 medium, and 6600 and up high. A 6150 is therefore
            // medium and also marked for low memory below.
            adapterClass = n4 <= 5700 ? ADAPTER_CLASS_LOW : n4 < 6600 ? ADAPTER_CLASS_MEDIUM : ADAPTER_CLASS_HIGH;
            // The 6100 and 6150 share the system's memory.
            if (n4 >= 6100 && n4 <= 6199)
                nameMarkedLowMemory_ = true;
        } else if (n3 != 0) {
            if (n3 == 256)
                adapterClass = ADAPTER_CLASS_LOW;
        } else if (has("quadro")) {
            adapterClass = ADAPTER_CLASS_HIGH;
        } else if (has("geforce")) {
            adapterClass = ADAPTER_CLASS_LOW;
        }
    }
    if (has("riva") || has("matrox"))
        adapterClass = ADAPTER_CLASS_LOW;
    if (has("intel"))
        adapterClass = has("g4") || has("gm4") ? ADAPTER_CLASS_MEDIUM : ADAPTER_CLASS_LOW;
    if (has("sis"))
        adapterClass = ADAPTER_CLASS_LOW;
    if (adapterClass == ADAPTER_CLASS_LOW) {
        lowEnd_ = true;
        logger().systemInfo("The video adapter class is estimated as LOW. Forcing the FIXED PIPELINE.");
    }
    return adapterClass;
}

void VideoDevice::checkLowMemory()
{
    if (nameMarkedLowMemory_) {
        logger().info("The video device is suggested by it's name and is marked as LOW MEMORY DEVICE");
        lowMemory_ = true;
        return;
    }
    const AdapterInfo* adapter = chosenAdapter();
    const int32_t megabytes = adapter ? queryVideoMemory(adapterDescription(*adapter)) : -1;
    // An unknown size (-1) or a reported 0 does not count as low memory.
    lowMemory_ = megabytes >= 1 && megabytes <= LOW_MEMORY_LIMIT_MB;
}

// Gives the size in rounded megabytes, or -1 when there is no query, the query fails or no device
// matches.
int32_t VideoDevice::queryVideoMemory(const std::string& description) const
{
    if (!memoryQuery_)
        return -1;
    const std::optional<std::vector<VideoMemoryDevice>> devices = memoryQuery_->devices();
    if (!devices)
        return -1;
    std::optional<uint64_t> megabytes;
    // A single device is taken without comparing names. Among several the description must match
    // exactly, and the last match wins.
    if (devices->size() == 1) {
        megabytes = videoMemoryMegabytes(devices->front().localBytes.value_or(0));
    } else {
        for (const VideoMemoryDevice& device : *devices) {
            if (device.description == description)
                megabytes = videoMemoryMegabytes(device.localBytes.value_or(0));
        }
    }
    if (!megabytes)
        return -1;
    // Capped before the cast so that a huge value cannot turn negative.
    return static_cast<int32_t>(std::min<uint64_t>(*megabytes, std::numeric_limits<int32_t>::max()));
}

// Covers every adapter that has a device of the chosen type, not just the chosen adapter. False
// means the list came out empty.
bool VideoDevice::buildResolutionList()
{
    resolutions_.clear();
    for (const AdapterInfo& adapter : enumeration_->adapters()) {
        for (const DeviceInfo& device : adapter.devices) {
            if (device.type != deviceType_)
                continue;
            for (const DeviceCombo& combo : device.combos) {
                ResolutionEntry entry{combo.mode.width, combo.mode.height, adapter.adapterOrdinal,
                                      resolutionName(adapter.adapterOrdinal, combo.mode.width, combo.mode.height)};
                // Combos may repeat a size, and each entry is listed once.
                if (std::find(resolutions_.begin(), resolutions_.end(), entry) == resolutions_.end())
                    resolutions_.push_back(std::move(entry));
            }
        }
    }
    sortResolutions(resolutions_);
    return !resolutions_.empty();
}

// The index refers to the sorted list and holds until that list is rebuilt or cleared. The adapter
// is not compared, so the first entry of this size is returned.
int32_t VideoDevice::findResolution(int32_t width, int32_t height) const
{
    for (size_t i = 0; i < resolutions_.size(); ++i) {
        if (resolutions_[i].width == width && resolutions_[i].height == height)
            return static_cast<int32_t>(i);
    }
    return -1;
}

void VideoDevice::releaseEnumeration()
{
    // Replaced rather than reset to null, so a later findAdapter can enumerate again. The chosen
    // ordinal, device type and class flags are kept.
    enumeration_ = std::make_unique<DisplayEnumeration>();
    resolutions_.clear();
}

} // namespace kv
