// Scene-kind managers for hosts without scenes (benchmarks, the renderer's
// own tests): each kind's descriptor and data-manager slots, with entries
// kept as plain bytes, so the render core's whole life runs without the
// scene code.
#pragma once

#include "render/frame/SceneKindManagers.h"

namespace kv {

class PlainSceneKindManagers final : public SceneKindManagers {
public:
    std::unique_ptr<ResourceManagerCore> makeLights(ResourceContext& resources) override;
    std::unique_ptr<ResourceManagerCore> makeModels(ResourceContext& resources) override;
    std::unique_ptr<ResourceManagerCore> makeSprites(ResourceContext& resources) override;
    SceneKindDataManager makeParticles(ResourceContext& resources) override;
    std::unique_ptr<ResourceManagerCore> makeScenes(ResourceContext& resources) override;
    SceneKindDataManager makeRainMaps(ResourceContext& resources) override;
};

} // namespace kv
