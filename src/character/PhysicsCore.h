// The engine core that stands for rigid-body physics. No physics engine is
// attached: the core keeps the physics model descriptions and the surface
// materials for one, and every entry point an engine would fill answers
// that there is none, so callers fail in order (no physics scene is ever
// made, the ray hits nothing, footsteps land on "default").
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace kv {

class IniConfig;
class PhysicsModelDataManager;
class SurfaceDataManager;
struct ResourceContext;

// The settings a physics engine would give a character's body. Read once
// at start; nothing in the game reads them back.
struct PhysicsSettings {
    float chrSkinWidth = 0.05f;
    float chrStepHeight = 0.4f;
    float chrMinStep = 0.001f;
    float chrTeleportStepX = -0.002f;
    float chrTeleportStepY = -0.002f;
    float chrTeleportStepZ = 0.0f;
    // The cosine of chr_slope_angle (degrees; 85 by default).
    float chrSlopeCosine = 0.08715574f;
    std::string debugPhysicsModelName;
    float controllerSkinMultiplier = 1.0f;
};

PhysicsSettings& physicsSettings();

class PhysicsCore {
public:
    explicit PhysicsCore(ResourceContext& context);
    ~PhysicsCore();
    PhysicsCore(const PhysicsCore&) = delete;
    PhysicsCore& operator=(const PhysicsCore&) = delete;

    // Nothing to set up: true.
    bool initialize() const { return true; }
    // No engine can be opened: false.
    bool openSDK() const { return false; }
    // The physics scenes; there never is one.
    int32_t sceneCount() const { return 0; }

    PhysicsModelDataManager& models() { return *models_; }
    SurfaceDataManager& surfaces() { return *surfaces_; }

    // Releases every physics model entry (a new game, the exit).
    void releaseAll();

    // The scene's physics ray: how far a ray of `distance` gets before it
    // hits something of `mask`. Nothing is there to hit.
    static float castRay(float distance, uint32_t mask)
    {
        (void)mask;
        return distance;
    }

    // Section physics: the chr_ keys.
    static void readSettings(const IniConfig& settings);
    // debug/debug_physics_model_name and controller/controller_skin_multiplier.
    static void readDebugSettings(const IniConfig& settings);

private:
    std::unique_ptr<PhysicsModelDataManager> models_;
    std::unique_ptr<SurfaceDataManager> surfaces_;
};

} // namespace kv
