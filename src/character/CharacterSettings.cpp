/*
 * Fills the shared character and companion settings from one section, and keeps a pointer to the
 * settings object so that step lengths can be read from it later. Only readCharacterSettings sets
 * that pointer; reading the companion keys does not. The pointer is not owned, so
 * forgetCharacterSettingsSource has to be called before the settings object is destroyed.
 */
#include "character/CharacterSettings.h"

#include "character/ControllerTarget.h"
#include "core/settings/SettingsAccess.h"

namespace kv {

namespace {

constexpr const char* CHARACTER_SECTION = "character";

// Returns a reference to the pointer itself, so that callers can set or clear it as well as read
// it.
const IniConfig*& footstepSource()
{
    static const IniConfig* source = nullptr;
    return source;
}

} // namespace

CharacterSettings& characterSettings()
{
    static CharacterSettings settings;
    return settings;
}

void readCompanionSettings(IniConfig& settings)
{
    CompanionSettings& v = companionSettings();
    const char* s = CHARACTER_SECTION;
    // Each value is passed in as its own default, here and in the functions below.
    v.pathfindCompanionDistance =
        readFloatSetting(settings, s, "pathfind_companion_distance", v.pathfindCompanionDistance);
    v.maxSinAngleCompanion = readFloatSetting(settings, s, "max_sinangle_companion", v.maxSinAngleCompanion);
    v.distanceWalkCompanionCoeff =
        readFloatSetting(settings, s, "distance_walk_companion_coeff", v.distanceWalkCompanionCoeff);
    v.distanceRunCompanionCoeff =
        readFloatSetting(settings, s, "distance_run_companion_coeff", v.distanceRunCompanionCoeff);
    v.companionUpdatePeriod = readFloatSetting(settings, s, "companion_update_period", v.companionUpdatePeriod);
}

void readCharacterSettings(IniConfig& settings)
{
    CharacterSettings& v = characterSettings();
    const char* s = CHARACTER_SECTION;
    v.angularStay = readFloatSetting(settings, s, "angular_stay", v.angularStay);
    v.angularStayRun = readFloatSetting(settings, s, "angular_stay_run", v.angularStayRun);
    v.angularWalk = readFloatSetting(settings, s, "angular_walk", v.angularWalk);
    v.angularRun = readFloatSetting(settings, s, "angular_run", v.angularRun);
    v.distanceNear = readFloatSetting(settings, s, "distance_near", v.distanceNear);
    v.distanceClose = readFloatSetting(settings, s, "distance_close", v.distanceClose);
    v.distanceSkip = readFloatSetting(settings, s, "distance_skip", v.distanceSkip);
    v.firstAnglePrecision = readFloatSetting(settings, s, "first_angle_precision", v.firstAnglePrecision);
    v.pathfindDistance = readFloatSetting(settings, s, "pathfind_distance", v.pathfindDistance);
    // Keeps the address, not a copy: later changes to the object show in the next
    // readFootstepLengths.
    footstepSource() = &settings;
}

FootstepLengths readFootstepLengths()
{
    FootstepLengths lengths;
    const IniConfig* settings = footstepSource();
    // Without a source the lengths are those the struct starts with: 1.0, 1.5 and 0.5.
    if (!settings)
        return lengths;
    const char* s = CHARACTER_SECTION;
    lengths.walk = readFloatSetting(*settings, s, "fps_walk_step_length", lengths.walk);
    lengths.run = readFloatSetting(*settings, s, "fps_run_step_length", lengths.run);
    lengths.crouch = readFloatSetting(*settings, s, "fps_crouch_step_length", lengths.crouch);
    return lengths;
}

void forgetCharacterSettingsSource() { footstepSource() = nullptr; }

} // namespace kv
