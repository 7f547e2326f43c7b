/*
 * Fills one shared set of tracker settings from the configuration's "tracker" section. Vectors are
 * read as three separate keys, one for each axis, and each value falls back on the default built
 * into the structure. Reading writes into the shared object in place, so references to it stay
 * valid and show the new values.
 */
#include "model/anim/TrackerSettings.h"

#include "core/settings/SettingsAccess.h"

#include <string>

namespace kv {

namespace {

constexpr const char* SECTION = "tracker";

// The keys "<name>.x", "<name>.y" and "<name>.z".
Vector3 readVectorSetting(const IniConfig& settings, const std::string& name, const Vector3& defaults)
{
    // Each axis falls back on its own, so a configuration that gives only "AmpX.y" changes that
    // component and leaves x and z at their defaults.
    return {readFloatSetting(settings, SECTION, (name + ".x").c_str(), defaults.x),
            readFloatSetting(settings, SECTION, (name + ".y").c_str(), defaults.y),
            readFloatSetting(settings, SECTION, (name + ".z").c_str(), defaults.z)};
}

} // namespace

TrackerSettings& trackerSettings()
{
    // Built with its defaults at the first call, so it can be used before any settings have been
    // read.
    static TrackerSettings settings;
    return settings;
}

void readHeadTrackingSettings(IniConfig& settings)
{
    // Fallbacks come from a fresh object, not from the shared one, so on a second read a key that
    // has since been removed returns to its default instead of keeping the old value.
    const TrackerSettings defaults;
    TrackerSettings& values = trackerSettings();
    values.ampX = readVectorSetting(settings, "AmpX", defaults.ampX);
    values.phaseX = readVectorSetting(settings, "PhaseX", defaults.phaseX);
    values.ampY = readVectorSetting(settings, "AmpY", defaults.ampY);
    values.phaseY = readVectorSetting(settings, "PhaseY", defaults.phaseY);
    // Keys that begin with "f" fill the glance fields, and the similar keys without it fill the
    // sway fields above.
    values.glanceAmpX = readVectorSetting(settings, "fAmpX", defaults.glanceAmpX);
    values.glancePhaseX = readVectorSetting(settings, "fPhaseX", defaults.glancePhaseX);
    values.glanceLimitX = readVectorSetting(settings, "fLimX", defaults.glanceLimitX);
    values.glanceAmpY = readVectorSetting(settings, "fAmpY", defaults.glanceAmpY);
    values.glancePhaseY = readVectorSetting(settings, "fPhaseY", defaults.glancePhaseY);
    values.glanceLimitY = readVectorSetting(settings, "fLimY", defaults.glanceLimitY);
    values.headAmpX = readVectorSetting(settings, "head_AmpX", defaults.headAmpX);
    values.headPhaseX = readVectorSetting(settings, "head_PhaseX", defaults.headPhaseX);
    values.headAmpY = readVectorSetting(settings, "head_AmpY", defaults.headAmpY);
    values.headPhaseY = readVectorSetting(settings, "head_PhaseY", defaults.headPhaseY);
    values.angleLimit = readFloatSetting(settings, SECTION, "angle_limit", defaults.angleLimit);
    values.minHandsDistance = readFloatSetting(settings, SECTION, "min_hands_distance", defaults.minHandsDistance);
    values.maxHandsDistance = readFloatSetting(settings, SECTION, "max_hands_distance", defaults.maxHandsDistance);
    values.trackerResetTime = readFloatSetting(settings, SECTION, "tracker_reset_time", defaults.trackerResetTime);
    values.traceControllerTarget =
        readBoolSetting(settings, SECTION, "trace_controller_target", defaults.traceControllerTarget);
}

} // namespace kv
