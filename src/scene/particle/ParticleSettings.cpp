#include "scene/particle/ParticleSettings.h"

#include "core/settings/SettingsAccess.h"
#include "scene/SceneSettings.h"

#include <algorithm>
#include <cmath>

namespace kv {

ParticleSettings& particleSettings()
{
    static ParticleSettings values;
    return values;
}

void readParticleSettings(IniConfig& settings)
{
    ParticleSettings& values = particleSettings();
    values.minAabbSize = readFloatSetting(settings, "particle", "min_particle_aabb_size", 0.05f);
    // Read as a number: a negative limit holds no points, and a huge one is
    // held where the int32 still takes it.
    const float maxPoints = readFloatSetting(settings, "particle", "max_particle_layer_points_count", 3000.0f);
    values.maxLayerPoints = maxPoints >= 1.0e9f ? 1000000000 : (maxPoints >= 0.0f ? static_cast<int32_t>(maxPoints) : 0);
    float fps = readFloatSetting(settings, "particle", "bg_particle_simulation_fps", 20.0f);
    // A rate below one step a second (or none at all) would make the
    // pre-warm step longer than any cycle, or divide by zero.
    if (!(fps >= 1.0f))
        fps = 1.0f;
    values.prewarmStep = 1.0 / static_cast<double>(fps);
    values.debugParticleName = readTextSetting(settings, "debug", "debug_particle_name", "");
    values.disableUpdate = readBoolSetting(settings, "debug", "disable_particle_update", false);
    values.disableRender = readBoolSetting(settings, "debug", "disable_particle_render", false);
}

} // namespace kv
