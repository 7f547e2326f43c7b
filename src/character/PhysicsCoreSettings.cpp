/*
 * Fills the single PhysicsSettings object that physicsSettings() hands out. The two readers write
 * separate fields of it, so they can run in either order.
 */
#include "character/PhysicsCore.h"
#include "core/settings/SettingsAccess.h"

#include <cmath>

namespace kv {

namespace {
constexpr float DEGREES_TO_RADIANS = 0.017453292f;
constexpr float DEFAULT_SLOPE_ANGLE = 85.0f;
} // namespace

PhysicsSettings& physicsSettings()
{
    // Built on the first call and shared by every caller through the reference.
    static PhysicsSettings settings;
    return settings;
}

void PhysicsCore::readSettings(const IniConfig& settings)
{
    PhysicsSettings& values = physicsSettings();
    // Fallbacks come from a fresh struct, not from values, so a repeated read does not fall back
    // on earlier results.
    const PhysicsSettings defaults;
    values.chrSkinWidth = readFloatSetting(settings, "physics", "chr_skin_width", defaults.chrSkinWidth);
    values.chrStepHeight = readFloatSetting(settings, "physics", "chr_step_height", defaults.chrStepHeight);
    values.chrMinStep = readFloatSetting(settings, "physics", "chr_min_step", defaults.chrMinStep);
    values.chrTeleportStepX = readFloatSetting(settings, "physics", "chr_teleport_step.x", defaults.chrTeleportStepX);
    values.chrTeleportStepY = readFloatSetting(settings, "physics", "chr_teleport_step.y", defaults.chrTeleportStepY);
    values.chrTeleportStepZ = readFloatSetting(settings, "physics", "chr_teleport_step.z", defaults.chrTeleportStepZ);
    const float slope = readFloatSetting(settings, "physics", "chr_slope_angle", DEFAULT_SLOPE_ANGLE);
    // Converted from degrees first: 85 gives about 1.4835 radians and a cosine of 0.0871557,
    // matching the struct's default. Change both defaults together.
    values.chrSlopeCosine = std::cos(slope * DEGREES_TO_RADIANS);
}

void PhysicsCore::readDebugSettings(const IniConfig& settings)
{
    PhysicsSettings& values = physicsSettings();
    values.debugPhysicsModelName = readTextSetting(settings, "debug", "debug_physics_model_name", "");
    values.controllerSkinMultiplier =
        readFloatSetting(settings, "controller", "controller_skin_multiplier", PhysicsSettings {}.controllerSkinMultiplier);
}

} // namespace kv
