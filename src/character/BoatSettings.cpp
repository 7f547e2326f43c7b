/*
 * Holds one shared set of boat settings and fills it from the configuration; callers of
 * boatSettings see new values as soon as readBoatSettings has stored them.
 */
#include "character/BoatSettings.h"

#include "core/settings/SettingsAccess.h"

namespace kv {

BoatSettings& boatSettings()
{
    // Built on the first call with the defaults of the struct, so a caller that comes before the
    // settings are read gets usable values.
    static BoatSettings settings;
    return settings;
}

void readBoatSettings(IniConfig& settings)
{
    BoatSettings& values = boatSettings();
    // A fresh set rather than the current values: on a second read, a key that has gone returns to
    // its default.
    const BoatSettings defaults;
    const char* section = "boat";
    values.distanceClose = readFloatSetting(settings, section, "distance_close", defaults.distanceClose);
    values.distanceNear = readFloatSetting(settings, section, "distance_near", defaults.distanceNear);
    values.distanceSkip = readFloatSetting(settings, section, "distance_skip", defaults.distanceSkip);
    // Stays in degrees; boatTurnAngle answers in radians, where 15 degrees is about 0.262.
    values.firstAngleDegrees = readFloatSetting(settings, section, "first_angle_precision", defaults.firstAngleDegrees);
    values.finalAngleDegrees = readFloatSetting(settings, section, "final_angle_precision", defaults.finalAngleDegrees);
    values.stopAngleDegrees = readFloatSetting(settings, section, "stop_angle_precision", defaults.stopAngleDegrees);
    values.swimAngleDegrees =
        readFloatSetting(settings, section, "boat_swim_angle_precision", defaults.swimAngleDegrees);
    values.swimPower = readFloatSetting(settings, section, "boat_swim_power", defaults.swimPower);
    values.swimNearPower = readFloatSetting(settings, section, "boat_swim_near_power", defaults.swimNearPower);
    values.stayTorquePower = readFloatSetting(settings, section, "boat_stay_torque_power", defaults.stayTorquePower);
    values.swimTorquePower = readFloatSetting(settings, section, "boat_swim_torque_power", defaults.swimTorquePower);
}

} // namespace kv
