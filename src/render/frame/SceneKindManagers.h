// Who makes the render core's scene-kind data managers: the lights, the
// models, the sprites, the particle effects, the scene data and the rain maps. Their
// data classes belong to the scene code, so the render core asks the one it
// was handed for each manager, in the order it builds its members, and
// keeps and drives it through the bases the core knows.
// The application hands over the scene code's; hosts without scenes a
// plain one (PlainSceneKindManagers).
#pragma once

#include "core/resource/DataManager.h"
#include "core/resource/ResourceManagerCore.h"

#include <cstdint>
#include <memory>
#include <utility>

namespace kv {

struct ResourceContext;

// The progress stages of the model data manager's release and allocation.
inline constexpr int32_t MODEL_RELEASE_STAGE = 2;
inline constexpr int32_t MODEL_ALLOCATE_STAGE = 8;

// A manager that is also its kind's data manager, seen through both faces:
// its entries (allocation, sweeps) and its data-manager slots (initialise,
// release). `data` is the same object as `entries`.
struct SceneKindDataManager {
    std::unique_ptr<ResourceManagerCore> entries;
    DataManager* data = nullptr;

    // Takes over a manager of both faces.
    template <typename Manager>
    static SceneKindDataManager own(std::unique_ptr<Manager> made)
    {
        SceneKindDataManager result;
        result.data = made.get();
        result.entries = std::move(made);
        return result;
    }
};

class SceneKindManagers {
public:
    // Each entry of `resources`' kind; one call per render core.
    [[nodiscard]] virtual std::unique_ptr<ResourceManagerCore> makeLights(ResourceContext& resources) = 0;
    [[nodiscard]] virtual std::unique_ptr<ResourceManagerCore> makeModels(ResourceContext& resources) = 0;
    [[nodiscard]] virtual std::unique_ptr<ResourceManagerCore> makeSprites(ResourceContext& resources) = 0;
    [[nodiscard]] virtual SceneKindDataManager makeParticles(ResourceContext& resources) = 0;
    [[nodiscard]] virtual std::unique_ptr<ResourceManagerCore> makeScenes(ResourceContext& resources) = 0;
    [[nodiscard]] virtual SceneKindDataManager makeRainMaps(ResourceContext& resources) = 0;

protected:
    ~SceneKindManagers() = default;
};

} // namespace kv
