// The scenes' services to the renderer, a stand-in until the rain is built:
// the scene code's work on the renderer's rain maps succeeds without doing
// anything, and the reader keeps the rain settings for the code to come.
#pragma once

#include "render/frame/RenderSceneServices.h"

#include <cstdint>

namespace kv {

struct RainSettings {
    int32_t rainmap_field_x = 3;
    int32_t rainmap_field_z = 3;
    float rainmap_min_power = 1.1f;
};

class SceneRenderServices final : public RenderSceneServices {
public:
    bool allocateRainMaps(ResourceManagerCore&) override { return true; }
    void deallocateRainMaps(ResourceManagerCore&) override {}
    // Section rain; a missing key keeps its default.
    void readRainSettings(const IniConfig& settings) override;

    const RainSettings& rain() const { return rain_; }

private:
    RainSettings rain_;
};

} // namespace kv
