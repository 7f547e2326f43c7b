/*
 * Ties the key, help text and value names of each enumerated option to the VideoSettings field
 * holding its index, so code that reads or writes settings can loop over one table.
 * videoSettingChoices returns a view of that table, which has static lifetime, so the span can be
 * kept. The fallback record is built separately, from the defaults and a few overrides.
 */
#include "render/device/VideoSettings.h"

namespace kv {
namespace {

// In these lists the position of a name is the value kept in the field: "8x" is aa 3. Reordering
// names or inserting one in the middle changes what an index means.
constexpr const char* BITS_NAMES[] = {"16", "32"};
constexpr const char* AA_NAMES[] = {"none", "2x", "4x", "8x"};
constexpr const char* DETAILS_NAMES[] = {"minimum", "normal", "high"};
constexpr const char* TEXTURE_NAMES[] = {"min", "normal", "max"};
// Must stay in the order of PRESENT_INTERVALS, which the same index selects from: "two" is 3, the
// interval of two refreshes.
constexpr const char* VSYNC_NAMES[] = {"None", "Default", "one", "two", "three", "four"};
constexpr const char* QUALITY_NAMES[] = {"low", "normal", "high"};
constexpr const char* NO_YES_NAMES[] = {"no", "yes"};
constexpr const char* SHADOWS_NAMES[] = {"no", "yes", "soft"};
constexpr const char* FREQUENCY_NAMES[] = {"AUTO", "50", "60", "65", "70", "75", "85", "100"};
constexpr const char* SPRITE_NAMES[] = {"minimum", "low", "normal"};

constexpr VideoSettingChoice CHOICES[] = {
    {"bits", "Change depth buffer precision (old PC support purpose)", BITS_NAMES, &VideoSettings::bits},
    {"aa", "Select fullscreen anti aliasing power", AA_NAMES, &VideoSettings::aa},
    {"details", "Change graphic details", DETAILS_NAMES, &VideoSettings::details},
    {"texture", "Change texture filtering power (anisotropy)", TEXTURE_NAMES, &VideoSettings::texture},
    {"vSync", "Select video synchronization type", VSYNC_NAMES, &VideoSettings::vSync},
    {"nmap", "Normal maps texture quality", QUALITY_NAMES, &VideoSettings::nmap},
    {"water", "Choise water shader quality", QUALITY_NAMES, &VideoSettings::water},
    {"waterReflection", "Enable real-time water reflection", NO_YES_NAMES, &VideoSettings::waterReflection},
    {"quality", "Select main textures quality", QUALITY_NAMES, &VideoSettings::quality},
    {"shadows", "Shadows type", SHADOWS_NAMES, &VideoSettings::shadows},
    {"frequency", "Choise screen refresh rate", FREQUENCY_NAMES, &VideoSettings::frequency},
    {"sprite", "Select 2D sprites quality (old video cards support purpose)", SPRITE_NAMES, &VideoSettings::sprite},
    {"pp_depth", "Depth of field effect", NO_YES_NAMES, &VideoSettings::pp_depth},
    {"pp_bloom", "Bloom effect", NO_YES_NAMES, &VideoSettings::pp_bloom},
};

} // namespace

// Fields not assigned here keep the record's defaults. Against those defaults texture drops from 1
// to 0 and vSync from 2 to 1, while gamma, water and shadows stay as they are.
VideoSettings VideoSettings::safe(int32_t screenWidth, int32_t screenHeight)
{
    VideoSettings settings;
    settings.windowMode = 0;
    settings.res_width = screenWidth;
    settings.res_height = screenHeight;
    settings.bits = 1;
    settings.aa = 0;
    settings.details = 2;
    settings.texture = 0;
    settings.vSync = 1;
    return settings;
}

std::span<const VideoSettingChoice> videoSettingChoices()
{
    return CHOICES;
}

} // namespace kv
