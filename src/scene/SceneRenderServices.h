// The scenes' services to the renderer: the device data of the rain maps
// that scene rains have registered with, and the reader of the rain's
// settings.
#pragma once

#include "render/frame/RenderSceneServices.h"
#include "scene/kinds/RainCells.h"

#include <cstdint>

namespace kv {

// Section "rain"; a key without a value keeps its default.
RainSettings readRainSettings(const IniConfig& settings);

class SceneRenderServices final : public RenderSceneServices {
public:
    // Every rain map that a rain has registered with and that is not
    // allocated: its header, its map and its index buffer on `device`.
    // "Can't allocate %s resource [%s]" for each that fails; false then.
    bool allocateRainMaps(ResourceManagerCore& rain, const BufferDevice& device) override;
    // The device data of every allocated rain map; the header stays, the
    // map is read again at the next allocation.
    void deallocateRainMaps(ResourceManagerCore& rain) override;
    void readRainSettings(const IniConfig& settings) override;

    const RainSettings& rain() const { return rain_; }

private:
    RainSettings rain_;
};

} // namespace kv
