/*
 * Keeps one shared set of model settings and one of action settings, and fills both from an
 * IniConfig. Each set is a function-local static built with its struct defaults on first use, so
 * code that asks before the reading gets those defaults. The read functions write through
 * references straight into the shared sets, so whoever asks afterwards gets the new values.
 */
#include "model/ModelSettings.h"

#include "model/ModelActionRanges.h"

#include "core/settings/SettingsAccess.h"


namespace kv {

ModelSettings& modelSettings()
{
    static ModelSettings settings;
    return settings;
}

void readModelSettings(IniConfig& settings)
{
    // The fallbacks come from a fresh object, not the shared set: on a second read, a key that is
    // now missing returns to its struct default, such as 4 for max_ffp_model_lights, not to the
    // value read earlier. Fields are assigned one by one because replacing the whole struct would
    // also wipe the callbacks and pointers the game sets in it.
    const ModelSettings defaults;
    ModelSettings& values = modelSettings();
    values.maxFfpModelLights =
        readDecimalSetting(settings, "render_ffp", "max_ffp_model_lights", defaults.maxFfpModelLights);
    values.lod1Footsteps = readBoolSetting(settings, "render", "enable_lod1_footsteps", defaults.lod1Footsteps);
    values.lod1Sounds = readBoolSetting(settings, "render", "enable_lod1_sounds", defaults.lod1Sounds);
    values.lod1Particles = readBoolSetting(settings, "render", "enable_lod1_particles", defaults.lod1Particles);
    values.lod2Footsteps = readBoolSetting(settings, "render", "enable_lod2_footsteps", defaults.lod2Footsteps);
    values.lod2Sounds = readBoolSetting(settings, "render", "enable_lod2_sounds", defaults.lod2Sounds);
    values.lod2Particles = readBoolSetting(settings, "render", "enable_lod2_particles", defaults.lod2Particles);
    values.maxFootstepsParticlesDistance = readFloatSetting(settings, "render", "max_footsteps_particles_distance",
        defaults.maxFootstepsParticlesDistance);
    // The key is looked up exactly as spelled, shere included; under another spelling a stored
    // value would be missed and 1.0 used.
    values.lightAreaTestSphereRadius = readFloatSetting(settings, "render", "lightarea_test_shere_radius",
        defaults.lightAreaTestSphereRadius);
    values.element.ffpAnimationLodUpdate = readBoolSetting(settings, "render_ffp",
        "enable_ffp_animation_lod_update", defaults.element.ffpAnimationLodUpdate);
    // The loop below is bounded by the period array, not by this list, so a longer array needs
    // more keys here.
    static constexpr const char* PERIOD_KEYS[] = {"ffp_animation_lod_update_period[0]",
        "ffp_animation_lod_update_period[1]", "ffp_animation_lod_update_period[2]"};
    for (size_t i = 0; i < values.element.ffpAnimationLodUpdatePeriod.size(); ++i)
        values.element.ffpAnimationLodUpdatePeriod[i] = readDecimalSetting(settings, "render_ffp", PERIOD_KEYS[i],
            defaults.element.ffpAnimationLodUpdatePeriod[i]);
    values.debugModelName = readTextSetting(settings, "debug", "debug_model_name", "");
    values.interestDistance =
        readFloatSetting(settings, "character", "interest_distance", defaults.interestDistance);
    values.companionTeleportDistance = readFloatSetting(settings, "character", "pathfind_companion_distance",
        defaults.companionTeleportDistance);
    values.companionWalkCoefficient = readFloatSetting(settings, "character", "distance_walk_companion_coeff",
        defaults.companionWalkCoefficient);
}

ModelActionSettings& actionSettings()
{
    static ModelActionSettings settings;
    return settings;
}

void readActionSettings(IniConfig& settings)
{
    const ModelActionSettings defaults;
    ModelActionSettings& values = actionSettings();
    values.rayInvisible = readBoolSetting(settings, "action", "ray_invisible", defaults.rayInvisible);
    // The bracketed part of these keys is plain text in the string; no array is indexed here.
    ModelActionRanges& r = values.ranges;
    r.maxRange3D = readFloatSetting(settings, "action", "ranges[ModelActionItemData_max_range_3d]",
        defaults.ranges.maxRange3D);
    r.minRange3D = readFloatSetting(settings, "action", "ranges[ModelActionItemData_min_range_3d]",
        defaults.ranges.minRange3D);
    r.minRange2D = readFloatSetting(settings, "action", "ranges[ModelActionItemData_min_range_2d]",
        defaults.ranges.minRange2D);
    r.maxRange2D = readFloatSetting(settings, "action", "ranges[ModelActionItemData_max_range_2d]",
        defaults.ranges.maxRange2D);
    r.minSize2D = readFloatSetting(settings, "action", "ranges[ModelActionItemData_min_size_2d]",
        defaults.ranges.minSize2D);
}

} // namespace kv
