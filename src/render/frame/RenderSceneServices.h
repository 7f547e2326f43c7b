// The scene code's work on the renderer's shared objects: the rain maps'
// device data, with the reader of their settings. (The sky dome is the
// renderer's own: it builds, allocates and releases it.) The scene subsystem
// implements it; the game hands it over.
#pragma once

#include "render/device/mesh/BufferDevice.h"

namespace kv {

class IniConfig;
class ResourceManagerCore;

class RenderSceneServices {
public:
    // Under the engine lock; the maps' buffers are made on `device`.
    [[nodiscard]] virtual bool allocateRainMaps(ResourceManagerCore& rain, const BufferDevice& device) = 0;
    virtual void deallocateRainMaps(ResourceManagerCore& rain) = 0;
    virtual void readRainSettings(const IniConfig& settings) = 0;

protected:
    ~RenderSceneServices() = default;
};

// No rain: all its work succeeds with nothing to do (hosts
// without scenes: tools, benchmarks).
class NoSceneServices final : public RenderSceneServices {
public:
    bool allocateRainMaps(ResourceManagerCore&, const BufferDevice&) override { return true; }
    void deallocateRainMaps(ResourceManagerCore&) override {}
    void readRainSettings(const IniConfig&) override {}
};

} // namespace kv
