/*
 * Holds the one shared set of fixed-pipeline light values, created on first use, and fills it from
 * the settings.
 */
#include "scene/light/FfpLightSettings.h"

#include "core/settings/SettingsAccess.h"

namespace kv {

FfpLightSettings& ffpLightSettings()
{
    static FfpLightSettings settings;
    return settings;
}

void readFfpLightSettings(IniConfig& settings)
{
    // Fallbacks come from a fresh object, not the current values, so reading again resets a key
    // that has since been removed.
    const FfpLightSettings defaults;
    FfpLightSettings& values = ffpLightSettings();
    // This key begins with fpp, unlike its neighbours; respelling it would miss values already
    // stored under it.
    values.diffuseMult = readFloatSetting(settings, "render_ffp", "fpp_diffuse_mult", defaults.diffuseMult);
    values.radiusMult = readFloatSetting(settings, "render_ffp", "ffp_light_radius_mult", defaults.radiusMult);
    values.touchRadiusMult =
        readFloatSetting(settings, "render_ffp", "ffp_light_touch_radius_mult", defaults.touchRadiusMult);
    values.attenuation0 = readFloatSetting(settings, "render_ffp", "ffp_point_atten0", defaults.attenuation0);
    values.attenuation1 = readFloatSetting(settings, "render_ffp", "ffp_point_atten1", defaults.attenuation1);
    values.attenuation2 = readFloatSetting(settings, "render_ffp", "ffp_point_atten2", defaults.attenuation2);
}

} // namespace kv
