/*
 * Owns the single shared settings object and fills it from two sections of the configuration. Each
 * reader passes the current value as the fallback for its key. The weight table is derived from
 * details, weightCoeff and weightLength, so code that changes one of them must call rebuildWeights
 * afterwards or the table stays out of date.
 */
#include "character/NavigationSettings.h"

#include "core/settings/SettingsAccess.h"

#include <string>

namespace kv {

void NavigationSettings::rebuildWeights()
{
    if (details <= 0)
        details = 1;
    if (weightLength <= 0)
        weightLength = 1;
    // Widening before the multiplication matters: 100000 * 100000 would overflow 32 bits before
    // the cap below could apply.
    const int64_t count = static_cast<int64_t>(details) * weightLength;
    // A table this long smooths over far more than any path holds.
    constexpr int64_t MAX_WEIGHTS = 1 << 16;
    // The count is at least 1 here, so the table is never empty and its first weight stays 1.
    weights.assign(static_cast<size_t>(count < MAX_WEIGHTS ? count : MAX_WEIGHTS), 1.0f);
    // Each weight is the one before times the coefficient: 5 details, length 1 and 0.9 give 1,
    // 0.9, 0.81, 0.729, 0.6561.
    for (size_t i = 1; i < weights.size(); ++i)
        weights[i] = weightCoeff * weights[i - 1];
}

NavigationSettings& navigationSettings()
{
    // Built on the first call and shared from then on, so a change through the returned reference
    // is seen by every holder.
    static NavigationSettings settings;
    return settings;
}

void readTeleportSettings(IniConfig& settings)
{
    NavigationSettings& values = navigationSettings();
    const char* section = "companion";
    values.deadTeleportLimit = readFloatSetting(settings, section, "dead_teleport_limit", values.deadTeleportLimit);
    values.timeDeadTeleportLimit =
        readFloatSetting(settings, section, "time_dead_teleport_limit", values.timeDeadTeleportLimit);
    values.closestTeleportLimit =
        readFloatSetting(settings, section, "closest_teleport_limit", values.closestTeleportLimit);
    values.nearTeleportRange = readFloatSetting(settings, section, "near_teleport_range", values.nearTeleportRange);
    values.timeDeadTeleportValue =
        readFloatSetting(settings, section, "time_dead_teleport_value", values.timeDeadTeleportValue);
}

void readPathFindSettings(IniConfig& settings)
{
    NavigationSettings& values = navigationSettings();
    const char* section = "pathfind";
    values.details = readDecimalSetting(settings, section, "path_details", values.details);
    values.weightCoeff = readFloatSetting(settings, section, "path_weight_coeff", values.weightCoeff);
    values.weightLength = readDecimalSetting(settings, section, "path_weight_length", values.weightLength);
    values.lockLookup = readDecimalSetting(settings, section, "path_lock_lookup", values.lockLookup);
    values.eyeLookup = readDecimalSetting(settings, section, "path_eye_lookup", values.eyeLookup);
    values.headLookup = readDecimalSetting(settings, section, "path_head_lookup", values.headLookup);
    values.obstaclesLookup = readDecimalSetting(settings, section, "path_obtacles_lookup", values.obstaclesLookup);
    values.pathfindDisabled = readBoolSetting(settings, section, "debug_disable_pathfind", values.pathfindDisabled);
    // Must come after the reads above, because it uses three of the values and also raises counts
    // of 0 or less to 1.
    values.rebuildWeights();
}

} // namespace kv
