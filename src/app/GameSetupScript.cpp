#include "app/GameSetupScript.h"

#include "core/log/Logger.h"
#include "core/script/bind/ClassBuilder.h"
#include "core/script/bind/Module.h"
#include "core/variables/NumberText.h"
#include "input/InputCore.h"
#include "render/device/VideoCore.h"
#include "sound/SoundCore.h"

#include <cmath>
#include <string>

namespace kv {
namespace {

using Setup = GameSetupPair;

constexpr const char* INVALID_INDEX = "INVALID_INDEX";
// The field of view the options offer besides the normal one.
constexpr int32_t NORMAL_FOV = 73;
constexpr int32_t WIDE_FOV = 80;
constexpr int32_t FREQUENCY_CHOICES = 8;
// The highest details index scripts offer (0-based: normal and high above
// the fixed pipeline).
constexpr int32_t MAX_DETAILS = 2;
// Volume changes smaller than this are not worth a preview.
constexpr float AUDIBLE_VOLUME_STEP = 0.005f;

// A 1-based script index into a 0-based option of `count` values; false
// (with the message logged) outside them.
bool setChoice(int32_t& field, int32_t index, int32_t count, const char* message)
{
    if (index < 1 || index > count)
        return logger().error("%s", message);
    field = index - 1;
    return true;
}

bool setPercent(float& field, float percent)
{
    // Written so that a number that is not one is refused too.
    if (!(percent >= 0.0f && percent <= 100.0f))
        return logger().error("Invalid percent range");
    field = percent;
    return true;
}

} // namespace

void registerGameSetupScript(lua_State* L, GameSetupPair& setup, const GameSetupParts& parts)
{
    const auto video = [](Setup& s) -> VideoSettings& { return s.edited.video; };
    const auto previewFilters = [parts](Setup& s) { return GameSetup::preview(s, parts, GAME_SETUP_PREVIEW_FILTERS); };
    const auto resetGroup = [parts, previewFilters](uint32_t mask) {
        return [parts, previewFilters, mask](Setup& s) {
            s.edited.setDefaults(parts, mask);
            // The defaults are shown; a preview of the filters has nothing to fail.
            (void)previewFilters(s);
        };
    };
    const auto depth = [video](Setup& s) { return video(s).bits == 1; };
    const auto setDepth = [video](Setup& s, bool on) {
        video(s).bits = on ? 1 : 0;
        return true;
    };
    const auto postDepth = [video](Setup& s) { return video(s).pp_depth == 1; };
    const auto setPostDepth = [video](Setup& s, bool on) {
        video(s).pp_depth = on ? 1 : 0;
        return true;
    };

    bind::ClassBuilder<Setup>(L, "GameSetup")
        .note("Input and sound are stand-ins: the sensitivities, key bindings and volumes are kept, read and "
              "written, but nothing plays or reads devices yet.")
        .classof("GameSetup")
        .method("init", [parts](Setup& s) { GameSetup::init(s, parts); })
        .method("cancel", [parts](Setup& s) { return GameSetup::cancel(s, parts); })
        .method("default", resetGroup(GAME_SETUP_ALL_GROUPS))
        .method("default_keys", resetGroup(GAME_SETUP_KEYS))
        .method("default_video", resetGroup(GAME_SETUP_VIDEO))
        .method("default_sound", resetGroup(GAME_SETUP_SOUND))
        .method("default_game", resetGroup(GAME_SETUP_GAME))
        .method("apply", [parts](Setup& s) { return GameSetup::apply(s, parts); })
        .method("VDeskSize",
                [parts](Setup&) {
                    return std::to_string(parts.video.desktopWidth()) + "x" +
                           std::to_string(parts.video.desktopHeight());
                })
        .method("VResCount",
                [parts](Setup&) { return static_cast<int32_t>(parts.video.device().resolutions().size()); })
        .method("VResName",
                [parts](Setup&, int32_t index) -> std::string {
                    const auto& list = parts.video.device().resolutions();
                    if (index < 1 || index > static_cast<int32_t>(list.size()))
                        return INVALID_INDEX;
                    const std::string& name = list[static_cast<size_t>(index - 1)].name;
                    logger().info("resolution %i = %s", index, name.c_str());
                    return name;
                })
        .method("VResIndex",
                [parts, video](Setup& s) { return parts.video.findResolutionIndex(parts.settings, video(s)) + 1; })
        .method("setVResIndex",
                [parts, video](Setup& s, int32_t index) {
                    // Below the list an index is refused as one above it is.
                    return parts.video.selectResolution(index >= 1 ? index - 1 : -1, video(s));
                })
        .method("VDepth", depth)
        .method("VDeph", depth)
        .method("setVDepth", setDepth)
        .method("setVDeph", setDepth)
        .method("GDepth", postDepth)
        .method("GDeph", postDepth)
        .method("setGDepth", setPostDepth)
        .method("setGDeph", setPostDepth)
        .method("VSync", [video](Setup& s) { return video(s).vSync != 1; })
        .method("setVSync",
                [video](Setup& s, bool on) {
                    video(s).vSync = on ? 2 : 1;
                    return true;
                })
        .method("VAA", [video](Setup& s) { return video(s).aa + 1; })
        .method("setVAA",
                [video](Setup& s, int32_t index) { return setChoice(video(s).aa, index, 4, "Invalid aa index"); })
        .method("VAniso", [video](Setup& s) { return video(s).texture + 1; })
        .method("setVAniso",
                [video](Setup& s, int32_t index) {
                    return setChoice(video(s).texture, index, 3, "Invalid Aniso index");
                })
        .method("VGamma", [video](Setup& s) { return video(s).gamma * 100.0f + 50.0f; })
        .method("setVGamma",
                [video, previewFilters](Setup& s, double value) {
                    // Written to setup.ini, a value that is not a number would
                    // read back as a brightness that blacks out the screen.
                    if (!std::isfinite(value))
                        return logger().error("Invalid gamma value");
                    video(s).gamma = static_cast<float>(value * 0.01 - 0.5);
                    return previewFilters(s);
                })
        .method("getMonitorMode", [video](Setup& s) { return video(s).monitorMode; })
        .method("setMonitorMode",
                [video](Setup& s, int32_t mode) {
                    video(s).monitorMode = mode;
                    return true;
                })
        .method("VFreq", [video](Setup& s) { return video(s).frequency + 1; })
        .method("setVFreq",
                [video](Setup& s, int32_t index) {
                    return setChoice(video(s).frequency, index, FREQUENCY_CHOICES, "Invalid vfreq index");
                })
        .method("maxVFreq", [](Setup&) { return FREQUENCY_CHOICES; })
        .method("getWindowMode", [video](Setup& s) { return video(s).windowMode != 0; })
        .method("setWindowMode",
                [video](Setup& s, bool windowed) {
                    video(s).windowMode = windowed ? 1 : 0;
                    return true;
                })
        .method("getDefaultFov", [video](Setup& s) { return video(s).FOV == NORMAL_FOV ? 1 : 2; })
        .method("setDefaultFov",
                [video](Setup& s, int32_t choice) {
                    video(s).FOV = choice == 1 ? NORMAL_FOV : WIDE_FOV;
                    return true;
                })
        .method("GDetails", [video](Setup& s) { return video(s).details + 1; })
        .method("setGDetails",
                [video](Setup& s, int32_t index) {
                    return setChoice(video(s).details, index, 3, "Invalid details index");
                })
        .method("maxGDetails", [](Setup&) { return MAX_DETAILS; })
        .method("GTexture", [video](Setup& s) { return video(s).quality + 1; })
        .method("setGTexture",
                [video](Setup& s, int32_t index) {
                    return setChoice(video(s).quality, index, 3, "Invalid texture quality index");
                })
        .method("GNMap", [video](Setup& s) { return video(s).nmap + 1; })
        .method("setGNMap",
                [video](Setup& s, int32_t index) {
                    return setChoice(video(s).nmap, index, 3, "Invalid nmap quality index");
                })
        .method("GWater", [video](Setup& s) { return video(s).water + 1; })
        .method("setGWater",
                [video](Setup& s, int32_t index) {
                    return setChoice(video(s).water, index, 3, "Invalid water quality index");
                })
        .method("GReflection", [video](Setup& s) { return video(s).waterReflection != 0; })
        .method("setGReflection",
                [video](Setup& s, bool on) {
                    video(s).waterReflection = on ? 1 : 0;
                    return true;
                })
        .method("GShadows", [video](Setup& s) { return video(s).shadows; })
        .method("setGShadows",
                [video](Setup& s, int32_t shadows) {
                    video(s).shadows = shadows;
                    return true;
                })
        .method("GBloom", [video](Setup& s) { return video(s).pp_bloom == 1; })
        .method("setGBloom",
                [video](Setup& s, bool on) {
                    video(s).pp_bloom = on ? 1 : 0;
                    return true;
                })
        .method("volume",
                [](Setup& s, int32_t index) {
                    if (index < 0 || index >= SOUND_VOLUME_COUNT) {
                        logger().error("Invalid sound channel index %i", index);
                        return 0.0f;
                    }
                    return s.edited.sound.pairs[static_cast<size_t>(index)].userVolume * 100.0f;
                })
        .method("setVolume",
                [parts](Setup& s, int32_t index, double percent) {
                    if (index < 0 || index >= SOUND_VOLUME_COUNT)
                        return logger().error("Invalid channel index [%i], but range is 0..%i", index,
                                              SOUND_VOLUME_COUNT - 1);
                    // Written to setup.ini, a value that is not a number would
                    // not read back as one.
                    if (!std::isfinite(percent))
                        return logger().error("Invalid volume value");
                    float& volume = s.edited.sound.pairs[static_cast<size_t>(index)].userVolume;
                    const float old = volume;
                    volume = static_cast<float>(percent * 0.01);
                    if (std::fabs(volume - old) > AUDIBLE_VOLUME_STEP)
                        return GameSetup::preview(s, parts, GAME_SETUP_PREVIEW_SOUND);
                    return true;
                })
        .method("mouse", [](Setup& s) { return s.edited.mouseSense; })
        .method("setMouse", [](Setup& s, float percent) { return setPercent(s.edited.mouseSense, percent); })
        .method("camera", [](Setup& s) { return s.edited.cameraSense; })
        .method("setCamera", [](Setup& s, float percent) { return setPercent(s.edited.cameraSense, percent); })
        .method("invertCamera", [](Setup& s) { return s.edited.invertCamera != 0; })
        .method("setInvertCamera",
                [](Setup& s, bool on) {
                    s.edited.invertCamera = on ? 1 : 0;
                    return true;
                })
        .method("getCustomCursor", [parts](Setup&) { return parts.customCursor; })
        .method("setCustomCursor",
                [parts](Setup&, int32_t cursor) {
                    parts.customCursor = cursor;
                    // The devices are made again, and with them the cursor.
                    return parts.input.device().initialize();
                })
        .method("subtitles", [](Setup& s) { return s.edited.subtitles != 0; })
        .method("setSubtitles",
                [](Setup& s, bool on) {
                    s.edited.subtitles = on ? 1 : 0;
                    return true;
                })
        .method("crosshair", [](Setup& s) { return s.edited.crosshair; })
        .method("setCrosshair",
                [](Setup& s, int32_t index) {
                    s.edited.crosshair = index;
                    return true;
                })
        .method("crosshairTransparency",
                [](Setup& s) { return truncateToInt32(s.edited.crosshairTransparency); })
        .method("setCrosshairTransparency",
                [](Setup& s, int32_t alpha) {
                    s.edited.crosshairTransparency = static_cast<float>(alpha);
                    return true;
                })
        .constant("ShadowDisable", 0)
        .constant("ShadowEnable", 1)
        .constant("ShadowSoft", 2);
    bind::Module(L).global("setup", setup);
}

} // namespace kv
