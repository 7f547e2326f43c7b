/*
 * Publishes the player's options to scripts as named methods, each a small lambda with its help
 * text. The lambdas reach the edited half of the settings pair through shared helpers, turn script
 * values into stored ones and back, and leave the wider work to GameSetup: init begins an edit,
 * setters change it, and apply or cancel ends it. Edits wait for apply, except that brightness and
 * larger volume changes are previewed at once and the cursor setting is written straight to its
 * own place. Where a getter and its setter convert a value, the two conversions are opposites and
 * must change together.
 */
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
// Written for each choice other than 1, while the getter reports 2 for each stored value other
// than 73. A stored 90 therefore reads as 2, and setting 2 again turns it into 80.
constexpr int32_t WIDE_FOV = 80;
// Both the upper bound of setVFreq and the answer of maxVFreq, so a script that lists that many
// choices never offers one the setter refuses.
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
    // The range is tested before the subtraction, so a refusal leaves the field alone and the
    // smallest int32_t can't overflow below. With a count of 4, indexes 1 to 4 pass and are stored
    // as 0 to 3, while 0, -1 and 5 are refused.
    if (index < 1 || index > count)
        return logger().error("%s", message);
    field = index - 1;
    return true;
}

// Stores a sensitivity on the same 0 to 100 scale the script uses, with both ends allowed;
// volumes, by contrast, are divided by 100. A refused value leaves the field as it was.
bool setPercent(float& field, float percent)
{
    // Written so that a number that is not one is refused too.
    if (!(percent >= 0.0f && percent <= 100.0f))
        return logger().error("Invalid percent range");
    field = percent;
    return true;
}

} // namespace

// Describes the class first and publishes the object last. The handlers are called after this
// function has returned, so they capture parts and the helper lambdas by value; a capture by
// reference would dangle.
void registerGameSetupScript(lua_State* L, GameSetupPair& setup, const GameSetupParts& parts)
{
    // The reference return type has to be written out: a lambda with a plain deduced return would
    // hand back a copy, and the setters would change that copy instead of the edited record.
    const auto video = [](Setup& s) -> VideoSettings& { return s.edited.video; };
    const auto previewFilters = [parts](Setup& s) { return GameSetup::preview(s, parts, GAME_SETUP_PREVIEW_FILTERS); };
    // Makes a handler rather than being one: it is called below with a mask and returns the lambda
    // that scripts will call. The filter preview follows for each mask, even the one for key
    // bindings.
    const auto resetGroup = [parts, previewFilters](uint32_t mask) {
        return [parts, previewFilters, mask](Setup& s) {
            s.edited.setDefaults(parts, mask);
            // The defaults are shown; a preview of the filters has nothing to fail.
            (void)previewFilters(s);
        };
    };
    // The record holds a flag rather than a bit count: 1 stands for 32 bits and 0 for 16. One
    // lambda serves both VDepth and VDeph, so the two names can't drift apart.
    const auto depth = [video](Setup& s) { return video(s).bits == 1; };
    const auto setDepth = [video](Setup& s, bool on) {
        video(s).bits = on ? 1 : 0;
        return true;
    };
    // Only an exact 1 counts as on, as with bloom; the water reflection and the subtitles take any
    // nonzero value as on.
    const auto postDepth = [video](Setup& s) { return video(s).pp_depth == 1; };
    const auto setPostDepth = [video](Setup& s, bool on) {
        video(s).pp_depth = on ? 1 : 0;
        return true;
    };

    bind::ClassBuilder<Setup>(L, "GameSetup")
        .classof("GameSetup")
        .method("init", [parts](Setup& s) { GameSetup::init(s, parts); },
            "Starts an edit: the edited settings, which the other members read and set, become those in force.")
        .method("cancel", [parts](Setup& s) { return GameSetup::cancel(s, parts); },
            "Drops the edit: the settings in force come back and are shown; false when a sound could not take "
            "its volume.")
        .method("default", resetGroup(GAME_SETUP_ALL_GROUPS), "Gives every edited setting its default.")
        .method("default_keys", resetGroup(GAME_SETUP_KEYS), "Gives the edited key bindings their defaults.")
        .method("default_video", resetGroup(GAME_SETUP_VIDEO), "Gives the edited video settings their defaults.")
        .method("default_sound", resetGroup(GAME_SETUP_SOUND), "Gives the edited volumes their defaults.")
        .method("default_game", resetGroup(GAME_SETUP_GAME),
            "Gives the edited mouse, camera, subtitle and crosshair settings their defaults.")
        .method("apply", [parts](Setup& s) { return GameSetup::apply(s, parts); },
            "Puts the edit in force and writes setup.ini to the user folder; false when the display must be made "
            "again, which game:recreateWindow() does.")
        .method("VDeskSize",
                [parts](Setup&) {
                    return std::to_string(parts.video.desktopWidth()) + "x" +
                           std::to_string(parts.video.desktopHeight());
                },
            "The desktop's size, \"1920x1080\".")
        .method("VResCount",
                [parts](Setup&) { return static_cast<int32_t>(parts.video.device().resolutions().size()); },
            "How many resolutions the display offers.")
        .method("VResName",
                [parts](Setup&, int32_t index) -> std::string {
                    const auto& list = parts.video.device().resolutions();
                    // The size is cast to a signed type to match the index. An empty list gives an
                    // upper bound of 0, so every index is refused before the list is touched.
                    if (index < 1 || index > static_cast<int32_t>(list.size()))
                        return INVALID_INDEX;
                    const std::string& name = list[static_cast<size_t>(index - 1)].name;
                    logger().info("resolution %i = %s", index, name.c_str());
                    return name;
                },
            "The name of the resolution at the index (from 1); \"INVALID_INDEX\" outside.")
        .method("VResIndex",
                [parts, video](Setup& s) { return parts.video.findResolutionIndex(parts.settings, video(s)) + 1; },
            "The index (from 1) of the edited resolution in the list.")
        .method("setVResIndex",
                [parts, video](Setup& s, int32_t index) {
                    // Below the list an index is refused as one above it is.
                    return parts.video.selectResolution(index >= 1 ? index - 1 : -1, video(s));
                },
            "Edits the resolution to the one at the index (from 1); false, logged, outside the list.")
        .method("VDepth", depth, "Whether the edited depth buffer has 32 bits (else 16).")
        .method("VDeph", depth, "VDepth by its other name.")
        .method("setVDepth", setDepth, "Edits the depth buffer to 32 bits (true) or 16; true.")
        .method("setVDeph", setDepth, "setVDepth by its other name.")
        .method("GDepth", postDepth, "Whether the edited depth-of-field effect is on.")
        .method("GDeph", postDepth, "GDepth by its other name.")
        .method("setGDepth", setPostDepth, "Edits the depth-of-field effect on or off; true.")
        .method("setGDeph", setPostDepth, "setGDepth by its other name.")
        .method("VSync", [video](Setup& s) { return video(s).vSync != 1; },
            "Whether the edited frames wait for the display's refresh.")
        .method("setVSync",
                [video](Setup& s, bool on) {
                    // Stored as 2 for on and 1 for off, not as 1 and 0. The getter tests for
                    // anything but 1, so a stored 0 also reads as on.
                    video(s).vSync = on ? 2 : 1;
                    return true;
                },
            "Edits whether frames wait for the display's refresh; true.")
        .method("VAA", [video](Setup& s) { return video(s).aa + 1; },
            "The edited full-screen anti-aliasing: 1 none, 2 2x, 3 4x, 4 8x.")
        .method("setVAA",
                [video](Setup& s, int32_t index) { return setChoice(video(s).aa, index, 4, "Invalid aa index"); },
            "Edits the anti-aliasing (1 to 4); false, logged, outside.")
        .method("VAniso", [video](Setup& s) { return video(s).texture + 1; },
            "The edited texture filtering: 1 least, 2 normal, 3 most (anisotropic).")
        .method("setVAniso",
                [video](Setup& s, int32_t index) {
                    return setChoice(video(s).texture, index, 3, "Invalid Aniso index");
                },
            "Edits the texture filtering (1 to 3); false, logged, outside.")
        .method("VGamma", [video](Setup& s) { return video(s).gamma * 100.0f + 50.0f; },
            "The edited brightness, 50 as the picture is, 0 to 100 the usual range.")
        .method("setVGamma",
                [video, previewFilters](Setup& s, double value) {
                    // Written to setup.ini, a value that is not a number would
                    // read back as a brightness that blacks out the screen.
                    if (!std::isfinite(value))
                        return logger().error("Invalid gamma value");
                    // The inverse of VGamma's value * 100 + 50, so 50 is stored as 0, 100 as 0.5
                    // and 0 as -0.5. The usual range is not enforced: 150 is stored as 1.0. The
                    // arithmetic is done in double and narrowed once at the end.
                    video(s).gamma = static_cast<float>(value * 0.01 - 0.5);
                    // Needs the new brightness in the record first, as the preview is given the
                    // whole pair; its answer becomes this setter's.
                    return previewFilters(s);
                },
            "Edits the brightness and shows it at once (50 as the picture is); false, logged, for a number that is "
            "not one.")
        .method("getMonitorMode", [video](Setup& s) { return video(s).monitorMode; },
            "The monitor mode a script last chose (kept and saved, not read by the engine).")
        .method("setMonitorMode",
                [video](Setup& s, int32_t mode) {
                    video(s).monitorMode = mode;
                    return true;
                },
            "Keeps a monitor mode number for the scripts; true.")
        .method("VFreq", [video](Setup& s) { return video(s).frequency + 1; },
            "The edited refresh rate: 1 automatic, then 2 to 8 for 50, 60, 65, 70, 75, 85 and 100 Hz.")
        .method("setVFreq",
                [video](Setup& s, int32_t index) {
                    return setChoice(video(s).frequency, index, FREQUENCY_CHOICES, "Invalid vfreq index");
                },
            "Edits the refresh rate (1 to 8); false, logged, outside.")
        .method("maxVFreq", [](Setup&) { return FREQUENCY_CHOICES; }, "How many refresh-rate choices there are (8).")
        .method("getWindowMode", [video](Setup& s) { return video(s).windowMode != 0; },
            "Whether the edit plays in a window (else full screen).")
        .method("setWindowMode",
                [video](Setup& s, bool windowed) {
                    // In start-up, GameCore::initSystem treats a windowMode of 0 as full screen,
                    // so the two values have to keep this meaning.
                    video(s).windowMode = windowed ? 1 : 0;
                    return true;
                },
            "Edits window (true) or full screen; true.")
        .method("getDefaultFov", [video](Setup& s) { return video(s).FOV == NORMAL_FOV ? 1 : 2; },
            "The edited field of view: 1 normal (73 degrees), 2 wide (80).")
        .method("setDefaultFov",
                [video](Setup& s, int32_t choice) {
                    // No choice is refused, unlike the indexed options: 1 gives 73, while 2, 0 and
                    // -4 all give 80. The angle itself is stored, not the choice number.
                    video(s).FOV = choice == 1 ? NORMAL_FOV : WIDE_FOV;
                    return true;
                },
            "Edits the field of view: 1 normal, anything else wide; true.")
        .method("GDetails", [video](Setup& s) { return video(s).details + 1; },
            "The edited details: 1 minimum (the fixed pipeline, no effects), 2 normal, 3 high.")
        .method("setGDetails",
                [video](Setup& s, int32_t index) {
                    // The bound is 3 although maxGDetails answers 2: that method leaves out the
                    // fixed pipeline, while here its level, index 1, may be chosen too.
                    return setChoice(video(s).details, index, 3, "Invalid details index");
                },
            "Edits the details (1 to 3); false, logged, outside.")
        .method("maxGDetails", [](Setup&) { return MAX_DETAILS; },
            "The highest details less one (2): what options list above the fixed pipeline.")
        .method("GTexture", [video](Setup& s) { return video(s).quality + 1; },
            "The edited texture quality: 1 low (\"-low\" pictures), 2 normal, 3 high (\"-high\").")
        .method("setGTexture",
                [video](Setup& s, int32_t index) {
                    return setChoice(video(s).quality, index, 3, "Invalid texture quality index");
                },
            "Edits the texture quality (1 to 3); false, logged, outside.")
        .method("GNMap", [video](Setup& s) { return video(s).nmap + 1; },
            "The edited normal-map quality, 1 low to 3 high.")
        .method("setGNMap",
                [video](Setup& s, int32_t index) {
                    return setChoice(video(s).nmap, index, 3, "Invalid nmap quality index");
                },
            "Edits the normal-map quality (1 to 3); false, logged, outside.")
        .method("GWater", [video](Setup& s) { return video(s).water + 1; },
            "The edited water quality, 1 low to 3 high.")
        .method("setGWater",
                [video](Setup& s, int32_t index) {
                    return setChoice(video(s).water, index, 3, "Invalid water quality index");
                },
            "Edits the water quality (1 to 3); false, logged, outside.")
        .method("GReflection", [video](Setup& s) { return video(s).waterReflection != 0; },
            "Whether the edited water reflects the scene.")
        .method("setGReflection",
                [video](Setup& s, bool on) {
                    video(s).waterReflection = on ? 1 : 0;
                    return true;
                },
            "Edits the water's reflection on or off; true.")
        .method("GShadows", [video](Setup& s) { return video(s).shadows; },
            "The edited shadows: GameSetup.ShadowDisable, ShadowEnable or ShadowSoft.")
        .method("setGShadows",
                [video](Setup& s, int32_t shadows) {
                    // Stored as it comes, with no shift and no range test. The constants
                    // registered below have the same numbers in scripts and in the record:
                    // ShadowDisable is 0, ShadowEnable 1 and ShadowSoft 2.
                    video(s).shadows = shadows;
                    return true;
                },
            "Edits the shadows (GameSetup.ShadowDisable, ShadowEnable, ShadowSoft); true.")
        .method("GBloom", [video](Setup& s) { return video(s).pp_bloom == 1; },
            "Whether the edited bloom effect is on.")
        .method("setGBloom",
                [video](Setup& s, bool on) {
                    video(s).pp_bloom = on ? 1 : 0;
                    return true;
                },
            "Edits the bloom effect on or off; true.")
        .method("volume",
                [](Setup& s, int32_t index) {
                    // Channels count from 0, unlike the option indexes. Negative numbers have to
                    // be refused before the cast to size_t below, which would turn -1 into a huge
                    // position.
                    if (index < 0 || index >= SOUND_VOLUME_COUNT) {
                        logger().error("Invalid sound channel index %i", index);
                        // Written as a float literal because the lambda deduces its return type
                        // from both returns, and the one below is a float.
                        return 0.0f;
                    }
                    return s.edited.sound.pairs[static_cast<size_t>(index)].userVolume * 100.0f;
                },
            "The edited volume in percent of 0 master, 1 effects, 2 voices, 3 ambience, 4 ambient loops, 5 music; "
            "0, logged, for another index.")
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
                    // Has to be copied out before the assignment: volume is a reference to the
                    // edited field, so afterwards the old value is gone and the difference would
                    // be 0.
                    const float old = volume;
                    // Volumes are stored as fractions, so 80 percent becomes 0.8 and the getter
                    // multiplies by 100 again. Finite values are not clamped here: 120 is stored
                    // as 1.2.
                    volume = static_cast<float>(percent * 0.01);
                    // Going from 0.80 to 0.81 is a step of 0.01 and is previewed; going from 0.800
                    // to 0.803 is below 0.005 and stays silent. The edit is stored in both cases.
                    if (std::fabs(volume - old) > AUDIBLE_VOLUME_STEP)
                        return GameSetup::preview(s, parts, GAME_SETUP_PREVIEW_SOUND);
                    return true;
                },
            "(index, percent): edits a volume (the indices of volume) and lets it be heard at once; false, logged, "
            "for another index.")
        .method("mouse", [](Setup& s) { return s.edited.mouseSense; }, "The edited mouse sensitivity, 0 to 100.")
        .method("setMouse", [](Setup& s, float percent) { return setPercent(s.edited.mouseSense, percent); },
            "Edits the mouse sensitivity (0 to 100); false, logged, outside.")
        .method("camera", [](Setup& s) { return s.edited.cameraSense; },
            "The edited camera sensitivity, 0 to 100: how far the pointer turns the camera.")
        .method("setCamera", [](Setup& s, float percent) { return setPercent(s.edited.cameraSense, percent); },
            "Edits the camera sensitivity (0 to 100); false, logged, outside.")
        .method("invertCamera", [](Setup& s) { return s.edited.invertCamera != 0; },
            "Whether the edit turns the camera up as the pointer moves down.")
        .method("setInvertCamera",
                [](Setup& s, bool on) {
                    s.edited.invertCamera = on ? 1 : 0;
                    return true;
                },
            "Edits the camera's inversion; true.")
        .method("getCustomCursor", [parts](Setup&) { return parts.customCursor; },
            "The cursor setting: 0 shows the hardware cursor (cursor/pointer.png), else the game draws its own.")
        .method("setCustomCursor",
                [parts](Setup&, int32_t cursor) {
                    // Takes effect without apply, as it is written through parts rather than into
                    // the edited record. The lambda holds parts as a const copy, so this line
                    // depends on customCursor being a reference to storage elsewhere. It must
                    // precede initialize, which makes the cursor again.
                    parts.customCursor = cursor;
                    // The devices are made again, and with them the cursor.
                    return parts.input.device().initialize();
                },
            "Sets the cursor setting at once and opens the input devices again; false when they cannot be opened.")
        .method("subtitles", [](Setup& s) { return s.edited.subtitles != 0; }, "Whether the edit shows subtitles.")
        .method("setSubtitles",
                [](Setup& s, bool on) {
                    s.edited.subtitles = on ? 1 : 0;
                    return true;
                },
            "Edits the subtitles on or off; true.")
        .method("crosshair", [](Setup& s) { return s.edited.crosshair; }, "The edited crosshair picture's number.")
        .method("setCrosshair",
                [](Setup& s, int32_t index) {
                    s.edited.crosshair = index;
                    return true;
                },
            "Edits the crosshair picture's number; true.")
        .method("crosshairTransparency",
                [](Setup& s) { return truncateToInt32(s.edited.crosshairTransparency); },
            "The edited crosshair's alpha.")
        .method("setCrosshairTransparency",
                [](Setup& s, int32_t alpha) {
                    // The record keeps the alpha as a float while scripts deal in whole numbers;
                    // the getter converts it back. No range is tested. Whole numbers up to
                    // 16777216 pass through a float unchanged.
                    s.edited.crosshairTransparency = static_cast<float>(alpha);
                    return true;
                },
            "Edits the crosshair's alpha; true.")
        .constant("ShadowDisable", 0, "No shadows.")
        .constant("ShadowEnable", 1, "Hard shadows.")
        .constant("ShadowSoft", 2, "Soft shadows at the highest details (hard below).");
    // The builder above is a temporary that ends with its statement, so each method and constant
    // has been registered before the global of that class is published.
    bind::Module(L).global("setup", setup, "The player's settings: an edit, applied to setup.ini and the game.");
}

} // namespace kv
