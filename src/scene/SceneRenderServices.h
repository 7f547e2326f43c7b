// The scenes' services to the renderer, a stand-in until the sky and rain
// are built: the scene code's work on the renderer's sky dome and rain maps
// succeeds without doing anything, and the readers keep the sky and rain
// settings for the code to come.
#pragma once

#include "render/frame/RenderSceneServices.h"

#include <cstdint>

namespace kv {

struct SkySettings {
    int32_t hSegments = 30;
    int32_t wSegments = 20;
    float radius = 2000.0f;
    float height = 200.0f;
    float eyeHeight = 200.0f;
    float noise = 0.1f;
};

struct RainSettings {
    int32_t rainmap_field_x = 3;
    int32_t rainmap_field_z = 3;
    float rainmap_min_power = 1.1f;
};

class SceneRenderServices final : public RenderSceneServices {
public:
    bool buildSkyDome(KvMeshStream_KvMS_D&) override { return true; }
    bool allocateSkyDome(KvMeshStream_KvMS_D&) override { return true; }
    void releaseSkyDome(KvMeshStream_KvMS_D&) override {}
    bool allocateRainMaps(ResourceManagerCore&) override { return true; }
    void deallocateRainMaps(ResourceManagerCore&) override {}
    // Section sky; a missing key keeps its default.
    void readSkySettings(const IniConfig& settings) override;
    // Section rain; a missing key keeps its default.
    void readRainSettings(const IniConfig& settings) override;

    const SkySettings& sky() const { return sky_; }
    const RainSettings& rain() const { return rain_; }

private:
    SkySettings sky_;
    RainSettings rain_;
};

} // namespace kv
