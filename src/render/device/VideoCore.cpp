#include "render/device/VideoCore.h"

#include "core/log/Logger.h"
#include "core/path/PathTable.h"
#include "core/settings/IniConfig.h"
#include "core/settings/SettingsAccess.h"
#include "core/util/StringUtils.h"
#include "core/variables/NumberText.h"
#include "platform/gfx/GfxSystem.h"
#include "platform/time/Clock.h"
#include "render/device/DeviceClient.h"
#include "render/device/VideoHost.h"

#include <cmath>
#include <string>

namespace kv {
namespace {

constexpr const char* VIDEO_SECTION = "video";
// Wide screens (16:10 and wider) get the wider default field of view.
constexpr double WIDE_SCREEN_ASPECT = 1.6;
constexpr int32_t WIDE_SCREEN_FOV = 80;
constexpr int32_t NORMAL_FOV = 73;

const IniVariable* videoKey(const IniConfig& config, const char* key)
{
    return findSetting(config, VIDEO_SECTION, key);
}

// A whole number read the way numeric settings are, held to the int32
// range; the current value when the key has none.
int32_t readInteger(const IniVariable* variable, int32_t current)
{
    // Covers a missing key and an empty one alike, so callers may pass a lookup's result straight
    // in.
    if (!variable || !variable->hasValue())
        return current;
    float value = static_cast<float>(current);
    variable->readFloat(value, value);
    return truncateToInt32(value);
}

// A back-buffer side must be at least a pixel; anything else keeps the
// record's value.
void readResolutionSide(const IniVariable* variable, int32_t& side)
{
    const int32_t value = readInteger(variable, side);
    if (value >= 1)
        side = value;
    else
        logger().error("Invalid video resolution in INI variable [%s]: %s", variable->name().c_str(),
                       variable->value().c_str());
}

// Gamma from the file: a text that is no number (read as the reader's
// failure value) or a number that is not finite would black out the ramp,
// so it is refused with a logged error and the brightness stays.
void readGamma(const IniVariable* variable, float& gamma)
{
    float value = gamma;
    variable->readFloat(value, gamma);
    if (value == STRING_TO_FLOAT_FAILURE || !std::isfinite(value)) {
        logger().error("Invalid gamma in INI variable [%s]: %s", variable->name().c_str(), variable->value().c_str());
        return;
    }
    gamma = value;
}

void readChoice(const IniConfig& config, const VideoSettingChoice& choice, VideoSettings& settings)
{
    const IniVariable* variable = videoKey(config, choice.key);
    if (!variable || !variable->hasValue())
        return;
    // The choice names its field by pointer to member, so this one function serves every entry of
    // the table. The field doubles as the default, and a local takes the result.
    int32_t& field = settings.*choice.field;
    int32_t value = field;
    variable->asEnum(value, field, choice.names.data(), static_cast<int32_t>(choice.names.size()));
    field = value;
}

// The key when the program may write it; null when it is locked.
IniVariable* writableKey(IniConfig& config, const char* section, const char* key)
{
    IniVariable& variable = config.category(section).variable(key);
    return variable.locked() ? nullptr : &variable;
}

void declareChoice(IniConfig& config, const VideoSettingChoice& choice, const VideoSettings& settings)
{
    IniVariable* variable = writableKey(config, VIDEO_SECTION, choice.key);
    if (!variable)
        return;
    const int32_t current = settings.*choice.field;
    const int32_t count = static_cast<int32_t>(choice.names.size());
    // An index outside the names leaves the key's value as it was, though the help text is still
    // written, with no line starred.
    if (current >= 0 && current < count)
        variable->setValue(choice.names[static_cast<size_t>(current)]);
    std::string help = std::string(choice.help) + "\nPossible values is:";
    // With current 1 of three names, the second line gets the star and the others a space, which
    // keeps the names aligned.
    for (int32_t i = 0; i < count; ++i)
        help += std::string("\n   ") + (i == current ? "*" : " ") + choice.names[static_cast<size_t>(i)];
    variable->setComment("%s", help.c_str());
}

// The host of a video core that was never connected (tools that only
// enumerate): the defaults of a game, and nothing to tell.
class DetachedVideoHost final : public VideoHost {
public:
    void raiseWindow() override {}
    void quitOnDeviceFailure() override {}
    std::array<float, 3> clearColor() const override { return {1.0f, 1.0f, 1.0f}; }
    float clearAlphaTerm() const override { return 0.8f; }
    const IniConfig& renderSettings() const override { return settings_; }
    PathTable& renderPaths() override { return paths_; }
    platform::Clock& renderClock() override { return platform::systemClock(); }
    void startReload() override {}
    void finishReload() override {}
    void deviceOpened() override {}
    int32_t customCursor() const override { return 1; }

private:
    // The host returns references to these, so they are members; the single instance is static and
    // keeps them alive.
    IniConfig settings_;
    PathTable paths_;
};

} // namespace

// The device is given this core by reference, so the core must stay at one address for the
// device's whole life.
VideoCore::VideoCore() : device_(std::make_unique<VideoDevice>(*this)) {}

VideoCore::~VideoCore()
{
    // An attached window is let go first: that releases the device and the window's graphics
    // system before the enumeration and the probing system go.
    detachWindow();
    release();
}

// Puts the core back to its starting state. The safe record is made from the screen size, the
// others are reset, and the device object is made anew. Ends in DEVICE_STATE_FAILED when no
// graphics system could be opened, whether the opener was empty or returned nothing.
void VideoCore::start(const VideoHostFacts& facts, const GfxOpener& openGfx)
{
    screenWidth_ = facts.screenWidth;
    screenHeight_ = facts.screenHeight;
    settings_[SAFE_SETTINGS] = VideoSettings::safe(facts.screenWidth, facts.screenHeight);
    for (int32_t i = USER_SETTINGS; i < SETTINGS_COUNT; ++i)
        settings_[static_cast<size_t>(i)] = VideoSettings{};
    currentIndex_ = USER_SETTINGS;
    // The memory query is handed over here, so setMemoryQuery must be called before start to reach
    // this device.
    device_ = std::make_unique<VideoDevice>(*this, memoryQuery_);
    postProcessing_ = false;
    logProcessors(facts);
    if (facts.desktop) {
        desktopWidth_ = facts.desktop->width;
        desktopHeight_ = facts.desktop->height;
        desktopFrequency_ = facts.desktop->refreshRate;
        logger().systemInfo("Detected desktop frequency %iHz", desktopFrequency_);
    } else {
        // Zeros stand for an unknown desktop; importDesktopResolution tests for them and falls
        // back to 1024x768.
        desktopWidth_ = 0;
        desktopHeight_ = 0;
        desktopFrequency_ = 0;
        logger().systemError("Can't get current desktop settings");
    }
    deviceState_ = DEVICE_STATE_CREATE;
    gfx_ = openGfx ? openGfx() : nullptr;
    if (!gfx_) {
        logger().error("DirectX9 not present on this PC");
        deviceState_ = DEVICE_STATE_FAILED;
    }
}

void VideoCore::logProcessors(const VideoHostFacts& facts) const
{
    const int32_t count = facts.processorCount;
    switch (facts.processorArchitecture) {
    case platform::PROCESSOR_ARCHITECTURE_INTEL: logger().info("Detected %i Intel CPU(s)", count); break;
    case platform::PROCESSOR_ARCHITECTURE_ALPHA: logger().info("Detected %i Alpha CPU(s)", count); break;
    case platform::PROCESSOR_ARCHITECTURE_IA64: logger().info("Detected %i IA64 CPU(s)", count); break;
    case platform::PROCESSOR_ARCHITECTURE_AMD64: logger().info("Detected %i AMD64 CPU(s)", count); break;
    default: logger().info("%i Processor(s) architecture unknown", count); break;
    }
}

bool VideoCore::initialize()
{
    if (!device_->findAdapter(gfx_.get()))
        return false;
    // The list is built after the adapter search has succeeded, and a failure of either step stops
    // initialization.
    if (!device_->buildResolutionList())
        return logger().error("Can't find valid resolutions for this render device");
    return true;
}

void VideoCore::release()
{
    device_->releaseEnumeration();
    gfx_.reset();
}

void VideoCore::setMemoryQuery(const VideoMemoryQuery* query)
{
    memoryQuery_ = query;
}

void VideoCore::setCurrentSettingsIndex(int32_t index)
{
    // An index out of range is ignored, which keeps currentIndex_ usable as an array index.
    if (index >= 0 && index < SETTINGS_COUNT)
        currentIndex_ = index;
}

void VideoCore::getIniDefaults(const IniConfig& config, VideoSettings& settings) const
{
    logger().systemInfo("Get video INI defaults");
    // The device class picks one of three levels, 0 low to 2 high, and the level then decides most
    // of the other defaults. Little video memory takes a high device down one level; see the last
    // step for what it costs a medium one.
    settings.details = device_->lowEnd() ? 0 : device_->mediumClass() ? 1 : 2;
    if (device_->lowMemory() && settings.details == 2)
        settings.details = 1;
    settings.sprite = 2;
    settings.pp_depth = 0;
    settings.pp_bloom = 0;
    settings.gamma = 0.0f;
    settings.windowMode = 0;
    settings.aa = 0;
    settings.shadows = 1;
    settings.frequency = 0;
    // This call writes a resolution either way; the result only says whether it is the desktop's.
    // Where it is not, the branches below set a size for their level, 800x600 at level 0 and
    // 1024x768 otherwise.
    const bool desktop = importDesktopResolution(config, settings);
    settings.adapter = 0;
    settings.bits = 1;
    if (settings.details == 2) {
        if (!desktop) {
            settings.res_width = 1024;
            settings.res_height = 768;
        }
        settings.vSync = 1;
        settings.texture = 1;
        settings.nmap = 1;
        settings.water = 2;
        settings.waterReflection = 1;
        settings.shadows = 1;
        settings.pp_depth = 0;
        settings.pp_bloom = 1;
        settings.quality = 1;
    } else if (settings.details == 1) {
        if (!desktop) {
            settings.res_width = 1024;
            settings.res_height = 768;
        }
        settings.vSync = 1;
        settings.texture = 1;
        settings.nmap = 1;
        settings.water = 1;
        settings.shadows = 1;
        settings.quality = 1;
        settings.waterReflection = 0;
    } else {
        if (!desktop) {
            settings.res_width = 800;
            settings.res_height = 600;
        }
        settings.vSync = 2;
        settings.texture = 0;
        settings.nmap = 0;
        settings.water = 0;
        settings.shadows = 0;
        settings.quality = 0;
        settings.waterReflection = 0;
    }
    // Must follow the branches, which set these two fields to 1 for level 1. A high device short
    // of memory was lowered to level 1 above, so it ends here too, with nmap and quality 0.
    if (device_->lowMemory() && settings.details == 1) {
        settings.nmap = 0;
        settings.quality = 0;
    }
}

bool VideoCore::importDesktopResolution(const IniConfig& config, VideoSettings& settings) const
{
    // A desktop that could not be read has no size to take: the game would
    // ask for a back buffer of nothing.
    const bool known = desktopWidth_ > 0 && desktopHeight_ > 0;
    if (!known || !readBoolSetting(config, "game", "useDesktopResolution", true)) {
        settings.res_width = 1024;
        settings.res_height = 768;
        return false;
    }
    settings.res_width = desktopWidth_;
    settings.res_height = desktopHeight_;
    // The aspect comes from the screen size, not the desktop size just taken. The extra pixel lets
    // a width one short of 16:10 pass: 1279x800 gives 1280 / 800 = 1.6 and counts as wide, while
    // 1280x1024 gives about 1.25 and does not. A zero height is tested first, to avoid dividing by
    // it.
    const bool wide =
        screenHeight_ > 0 && (static_cast<double>(screenWidth_) + 1.0) / screenHeight_ >= WIDE_SCREEN_ASPECT;
    settings.FOV = wide ? WIDE_SCREEN_FOV : NORMAL_FOV;
    logger().info("Import desktop resolution %ix%i", settings.res_width, settings.res_height);
    logger().info("FOV = %i", settings.FOV);
    return true;
}

// Lays the file's values over the record. What the record already holds is the default for each
// key, so it must be filled before the call, for example by getIniDefaults.
void VideoCore::readSettings(const IniConfig& config, VideoSettings& settings) const
{
    if (const IniVariable* windowMode = videoKey(config, "windowMode")) {
        bool windowed = settings.windowMode != 0;
        windowMode->readBool(windowed, windowed);
        settings.windowMode = windowed ? 1 : 0;
    }
    if (const IniVariable* width = videoKey(config, "res_width"))
        readResolutionSide(width, settings.res_width);
    if (const IniVariable* height = videoKey(config, "res_height"))
        readResolutionSide(height, settings.res_height);
    if (const IniVariable* gamma = videoKey(config, "gamma"))
        readGamma(gamma, settings.gamma);
    settings.adapter = readInteger(videoKey(config, "adapter"), settings.adapter);
    // Any whole number other than 0 is stored as 1.
    settings.redraw_unchanged = readInteger(videoKey(config, "redraw_unchanged"), settings.redraw_unchanged) != 0 ? 1 : 0;
    settings.FOV = readInteger(findSetting(config, "camera", "fov"), settings.FOV);
    for (const VideoSettingChoice& choice : videoSettingChoices())
        readChoice(config, choice, settings);
    // Comes after the choices are read, so that on a low-end device these four stay 0 whatever the
    // file says.
    if (device_->lowEnd()) {
        settings.details = 0;
        settings.water = 0;
        settings.waterReflection = 0;
        settings.shadows = 0;
    }
}

// Writes the record back with help texts for the reader of the file. Each key is fetched through
// writableKey, so a locked one keeps both its value and its comment.
void VideoCore::declareSettings(IniConfig& config, const VideoSettings& settings) const
{
    if (IniVariable* windowMode = writableKey(config, VIDEO_SECTION, "windowMode")) {
        windowMode->setBool(settings.windowMode != 0);
        windowMode->setComment("In window mode game performance slightly degrade");
    }
    if (IniVariable* width = writableKey(config, VIDEO_SECTION, "res_width"))
        width->formatValue("%i", settings.res_width);
    if (IniVariable* height = writableKey(config, VIDEO_SECTION, "res_height"))
        height->formatValue("%i", settings.res_height);
    if (IniVariable* gamma = writableKey(config, VIDEO_SECTION, "gamma")) {
        gamma->setValue(formatFixed(settings.gamma, 2));
        gamma->setComment("Change screen brightness (gamma). default value = 0, in range -1..0..1");
    }
    if (IniVariable* adapter = writableKey(config, VIDEO_SECTION, "adapter")) {
        adapter->formatValue("%i", settings.adapter);
        adapter->setComment("Multiple monitor support");
    }
    if (IniVariable* fov = writableKey(config, "camera", "fov"))
        fov->formatValue("%i", settings.FOV);
    for (const VideoSettingChoice& choice : videoSettingChoices())
        declareChoice(config, choice, settings);
}

bool VideoCore::selectResolution(int32_t index, VideoSettings& settings) const
{
    const std::vector<ResolutionEntry>& list = device_->resolutions();
    if (index < 0 || index >= static_cast<int32_t>(list.size()))
        return logger().error("Invalid resolution index: Can't set this device resolution");
    const ResolutionEntry& entry = list[static_cast<size_t>(index)];
    settings.res_width = entry.width;
    settings.res_height = entry.height;
    // An entry belongs to one adapter, so taking its size also moves the settings to that adapter.
    settings.adapter = entry.adapterOrdinal;
    return true;
}

int32_t VideoCore::findResolutionIndex(const IniConfig& config, VideoSettings& settings) const
{
    const int32_t index = device_->findResolution(settings.res_width, settings.res_height);
    if (index >= 0)
        return index;
    // A resolution the device does not list is replaced in the caller's settings by the desktop's,
    // or by 1024x768 when that is unknown or not wanted. Taking the desktop's also resets the
    // field of view. The second search can still fail, so the result may be negative.
    importDesktopResolution(config, settings);
    return device_->findResolution(settings.res_width, settings.res_height);
}

void VideoCore::updatePostProcessing(const IniConfig& config)
{
    const bool disabled = readBoolSetting(config, "debug", "debug_disable_postprocessing", false);
    const VideoSettings& settings = currentSettings();
    // Either effect is enough, but detail level 0 or the debug switch turns the chain off. The
    // answer is stored for renderFrame, so a change of settings takes effect only after this runs
    // again.
    postProcessing_ = settings.details != 0 && (settings.pp_depth == 1 || settings.pp_bloom == 1) && !disabled;
}

bool VideoCore::renderFrame()
{
    // Without a device or a connected renderer there is nothing to draw with, and the caller gets
    // false.
    if (!device_->hasDevice() || !client_)
        return false;
    return client_->drawFrame(postProcessing_);
}

void VideoCore::presentFrame()
{
    // A frame that cannot be presented is the device machine's business; it
    // has stepped already.
    (void)device_->endScene();
}

void VideoCore::releaseDevice()
{
    device_->releaseDevice();
    // Both restore states count on an existing device. Once it is gone the next step must be a
    // full creation; other states, a failed one included, are left alone.
    if (deviceState_ == DEVICE_STATE_RESTORE || deviceState_ == DEVICE_STATE_RESTORE_SAFE)
        deviceState_ = DEVICE_STATE_CREATE;
}

void VideoCore::connect(VideoHost& host, DeviceClient& client)
{
    // Both are kept as plain pointers and not owned, so they must outlive their use by this core.
    host_ = &host;
    client_ = &client;
}

VideoHost& VideoCore::host()
{
    // Made on the first call and shared by all cores, so callers get a valid reference even before
    // connect.
    static DetachedVideoHost detached;
    return host_ ? *host_ : detached;
}

void VideoCore::attachWindow(platform::Window* window)
{
    if (window_ == window)
        return;
    // The order matters: the device may have been made from the old window's graphics system, so
    // it is released before that system is dropped. The new window's system is opened later, on
    // demand.
    releaseDevice();
    windowGfx_.reset();
    window_ = window;
}

void VideoCore::detachWindow()
{
    attachWindow(nullptr);
}

platform::GfxSystem* VideoCore::deviceSystem()
{
    // Without a window the probing system serves. With one, its own system is opened on the first
    // call and kept; the result is null if there is no opener or it fails, and a later call tries
    // again.
    if (!window_)
        return gfx_.get();
    if (!windowGfx_ && windowOpener_)
        windowGfx_ = windowOpener_(*window_);
    return windowGfx_.get();
}

void VideoCore::deviceCreated()
{
    // The probing system is dropped only when the window has a system of its own; otherwise the
    // device came from gfx_ and still needs it.
    if (windowGfx_)
        gfx_.reset();
}

// Rebuilds what lived on the old device, between the host's startReload and finishReload. The
// renderer's own objects come first, and if they fail the function returns at once, with
// finishReload not called. If only some loaded data could not be made, the reload is still
// finished and false is returned afterwards. Without a client both steps count as done.
bool VideoCore::restoreDeviceObjects()
{
    VideoHost& game = host();
    game.startReload();
    // The targets are made for the settings in force, which a new display
    // mode may have brought: the effects follow them too.
    updatePostProcessing(game.renderSettings());
    if (client_ && !client_->allocateDeviceObjects())
        return false;
    const bool allocated = !client_ || client_->restoreRenderData();
    game.finishReload();
    return allocated;
}

} // namespace kv
