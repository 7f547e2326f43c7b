// The scene code's data managers for the render core: the game hands this
// factory to the renderer, which owns and drives what it makes; the scene
// side keeps its own view of each manager's concrete class (null until
// made), for the code that reads the kinds' data.
#pragma once

#include "render/frame/SceneKindManagers.h"

namespace kv {

class LightDataManager;
class ModelDataManager;
class ParticleDataManager;
class RainMapDataManager;
class SceneDataManager;
class SpriteDataManager;

class SceneKindFactory final : public SceneKindManagers {
public:
    std::unique_ptr<ResourceManagerCore> makeLights(ResourceContext& resources) override;
    std::unique_ptr<ResourceManagerCore> makeModels(ResourceContext& resources) override;
    std::unique_ptr<ResourceManagerCore> makeSprites(ResourceContext& resources) override;
    SceneKindDataManager makeParticles(ResourceContext& resources) override;
    std::unique_ptr<ResourceManagerCore> makeScenes(ResourceContext& resources) override;
    SceneKindDataManager makeRainMaps(ResourceContext& resources) override;

    // What the last calls made; the render core that owns them must still
    // be alive.
    LightDataManager* lights() const { return lights_; }
    ModelDataManager* models() const { return models_; }
    SpriteDataManager* sprites() const { return sprites_; }
    ParticleDataManager* particles() const { return particles_; }
    SceneDataManager* scenes() const { return scenes_; }
    RainMapDataManager* rainMaps() const { return rainMaps_; }

private:
    LightDataManager* lights_ = nullptr;
    ModelDataManager* models_ = nullptr;
    SpriteDataManager* sprites_ = nullptr;
    ParticleDataManager* particles_ = nullptr;
    SceneDataManager* scenes_ = nullptr;
    RainMapDataManager* rainMaps_ = nullptr;
};

} // namespace kv
