#include "scene/SceneSettings.h"

#include "core/debug/StandInTrace.h"
#include "core/settings/SettingsAccess.h"

namespace kv {

namespace {

struct SceneSettingValues {
    float focusAimDistance = 20.0f;
    float focusAngle = 0.75f;
    double gridUpdatePeriod = 1.0;
};

SceneSettingValues& sceneSettingValues()
{
    static SceneSettingValues values;
    return values;
}

} // namespace

void readFfpLightSettings(IniConfig&) { traceStandIn("settings: fixed-function lights"); }
void readGridSettings(IniConfig& settings)
{
    traceStandIn("settings: grid");
    sceneSettingValues().gridUpdatePeriod = readFloatSetting(settings, "grid", "grid_update_period", 1.0f);
}
void readLightSettings(IniConfig&) { traceStandIn("settings: lights"); }
void readParticleSettings(IniConfig&) { traceStandIn("settings: particles"); }
void readSpriteSettings(IniConfig&) { traceStandIn("settings: sprites"); }
void readCameraSettings(IniConfig& settings)
{
    traceStandIn("settings: camera");
    SceneSettingValues& values = sceneSettingValues();
    values.focusAimDistance = readFloatSetting(settings, "camera", "dof_maximum_focus_aim_distance", 20.0f);
    values.focusAngle = readFloatSetting(settings, "camera", "dof_maximum_focus_angle", 0.75f);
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
void readCameraClippingSettings(IniConfig&) { traceStandIn("settings: camera clipping"); }
void readAreaSettings(IniConfig&) { traceStandIn("settings: areas"); }

double npcRandomizerUpdatePeriod()
{
    return 2.0;
}

} // namespace kv
