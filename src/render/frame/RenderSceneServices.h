// The scene code's work on the renderer's shared objects: the sky dome's
// vertex stream (built from the sky settings, its buffers allocated and
// released) and the rain maps' device data, with the readers of their
// settings. The scene subsystem implements it; the game hands it over.
#pragma once

#include "render/device/mesh/KvMeshStreamFormats.h"

namespace kv {

class IniConfig;
class ResourceManagerCore;

class RenderSceneServices {
public:
    [[nodiscard]] virtual bool buildSkyDome(KvMeshStream_KvMS_D& dome) = 0;
    [[nodiscard]] virtual bool allocateSkyDome(KvMeshStream_KvMS_D& dome) = 0;
    virtual void releaseSkyDome(KvMeshStream_KvMS_D& dome) = 0;
    // Under the engine lock.
    [[nodiscard]] virtual bool allocateRainMaps(ResourceManagerCore& rain) = 0;
    virtual void deallocateRainMaps(ResourceManagerCore& rain) = 0;
    virtual void readSkySettings(const IniConfig& settings) = 0;
    virtual void readRainSettings(const IniConfig& settings) = 0;

protected:
    ~RenderSceneServices() = default;
};

// No sky and no rain: all their work succeeds with nothing to do (hosts
// without scenes: tools, benchmarks).
class NoSceneServices final : public RenderSceneServices {
public:
    bool buildSkyDome(KvMeshStream_KvMS_D&) override { return true; }
    bool allocateSkyDome(KvMeshStream_KvMS_D&) override { return true; }
    void releaseSkyDome(KvMeshStream_KvMS_D&) override {}
    bool allocateRainMaps(ResourceManagerCore&) override { return true; }
    void deallocateRainMaps(ResourceManagerCore&) override {}
    void readSkySettings(const IniConfig&) override {}
    void readRainSettings(const IniConfig&) override {}
};

} // namespace kv
