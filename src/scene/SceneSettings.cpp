/*
 * Reads settings of the scene's parts from the configuration and hands them out through small
 * getters. The readers and getters share one set of values, which holds the built-in defaults
 * until a reader has run. Reading again replaces the values, so a getter's result can change
 * between calls.
 */
#include "scene/SceneSettings.h"

#include "core/debug/StandInTrace.h"
#include "core/settings/SettingsAccess.h"
#include "scene/CameraAuto.h"

#include <string>

namespace kv {

namespace {

struct SceneSettingValues {
    float focusAimDistance = 20.0f;
    float focusAngle = 0.75f;
    double gridUpdatePeriod = 1.0;
    double npcRandomizerUpdatePeriod = 2.0;
    bool is2d = false;
    ARGBColor backgroundColor = defaultBackground();

    static ARGBColor defaultBackground()
    {
        ARGBColor color;
        (void)color.parseRGB(DEFAULT_BACKGROUND);
        return color;
    }
    static constexpr const char* DEFAULT_BACKGROUND = "203050";
};

// Built on first call, so a getter used before any settings are read still finds valid defaults.
SceneSettingValues& sceneSettingValues()
{
    static SceneSettingValues values;
    return values;
}

} // namespace

void readGridSettings(IniConfig& settings)
{
    SceneSettingValues& values = sceneSettingValues();
    values.is2d = readBoolSetting(settings, "game", "is2d", false);
    // The fallbacks here are literals, not the current values: a key removed before a second read
    // goes back to its default. They repeat the initialisers in SceneSettingValues, and both must
    // change together. The periods are read as float and then widened, so 0.1 is kept as about
    // 0.1000000015.
    values.gridUpdatePeriod = readFloatSetting(settings, "grid", "grid_update_period", 1.0f);
    values.npcRandomizerUpdatePeriod = readFloatSetting(settings, "npc", "npc_randomizer_update_period", 2.0f);
    const std::string color =
        readTextSetting(settings, "game", "default_bg_color", SceneSettingValues::DEFAULT_BACKGROUND);
    ARGBColor parsed;
    // Parsing goes into a separate colour, so text that fails to parse gives the default
    // background rather than a partly filled or earlier one.
    values.backgroundColor = parsed.parseRGB(color.c_str()) ? parsed : SceneSettingValues::defaultBackground();
}
void readLightSettings(IniConfig&) { traceStandIn("settings: lights"); }
void readSpriteSettings(IniConfig& settings)
{
    // Read and kept as the settings file has it; nothing depends on it.
    static std::string debugSpriteName;
    debugSpriteName = readTextSetting(settings, "debug", "debug_sprite_name", "c01");
}
void readCameraSettings(IniConfig& settings)
{
    traceStandIn("settings: camera");
    SceneSettingValues& values = sceneSettingValues();
    values.focusAimDistance = readFloatSetting(settings, "camera", "dof_maximum_focus_aim_distance", 20.0f);
    values.focusAngle = readFloatSetting(settings, "camera", "dof_maximum_focus_angle", 0.75f);
    // The automatic camera keeps its settings elsewhere and is given the same configuration to
    // read them from.
    readAutoCameraSettings(settings);
}

float dofMaximumFocusAimDistance()
{
    return sceneSettingValues().focusAimDistance;
}

float dofMaximumFocusAngle()
{
    return sceneSettingValues().focusAngle;
}

double gridUpdatePeriod()
{
    return sceneSettingValues().gridUpdatePeriod;
}
void readPvsSettings(IniConfig& settings)
{
    // Read and kept as the settings file has it; nothing depends on it.
    static std::string debugAreaName;
    debugAreaName = readTextSetting(settings, "debug", "debug_area_name", "");
}

double npcRandomizerUpdatePeriod()
{
    return sceneSettingValues().npcRandomizerUpdatePeriod;
}

bool gameIs2d()
{
    return sceneSettingValues().is2d;
}

// The reference points into the shared values: it stays valid, but shows a new colour after the
// settings are read again. Copy it to keep the present one.
const ARGBColor& defaultBackgroundColor()
{
    return sceneSettingValues().backgroundColor;
}

} // namespace kv
