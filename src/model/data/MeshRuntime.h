// What the meshes' run-time side takes from the running game: the device to
// make buffers on, the state cache to draw through, the clock their idle
// sweep reads, the texture manager that validates materials, and the
// settings read at start. The application fills it once the render core is
// up; until then (and in tools) there is no device, so allocations fail and
// draws return false.
#pragma once

#include "render/device/mesh/BufferDevice.h"

#include <cstdint>
#include <functional>

namespace kv {

class DeviceStateCache;
class DXIndexBuffer;
class DXVertexBuffer;
class IniConfig;
class TextureManager;
class TimeCore;

struct MeshSettings {
    // render/min_instances_per_group: a negative value switches instancing off.
    int32_t minInstancesPerGroup = 2;
    // render-cache: the idle sweep of mesh buffers and its delay in seconds.
    bool renderCaching = true;
    float renderCacheTime = 30.0f;
    // The game's resource-log debug flag, asked each time: model data
    // allocations and instancing groups are logged under it.
    std::function<bool()> resourceLog;

    bool logResources() const { return resourceLog && resourceLog(); }
};

// The ranges of one indexed triangle-list draw.
struct MeshDrawRange {
    int32_t stream = 0;
    int32_t vertexCount = 0;
    int32_t startIndex = 0;
    int32_t primitiveCount = 0;
};

struct MeshRuntime {
    // The current device; a null device member means there is none.
    std::function<BufferDevice()> device;
    DeviceStateCache* stateCache = nullptr;
    // Blend mode, shader programs and their constants, then the state
    // cache's commit: everything a draw needs besides its buffers.
    std::function<void()> prepareDraw;
    const TimeCore* clocks = nullptr;
    const TextureManager* textures = nullptr;
    MeshSettings settings;

    BufferDevice currentDevice() const { return device ? device() : BufferDevice {}; }
    bool hasDevice() const { return currentDevice().device != nullptr; }
    // The fixed clock's time; 0 without clocks.
    double now() const;
    // One indexed triangle-list draw of `range` from the two buffers.
    bool draw(const DXVertexBuffer& vertices, const DXIndexBuffer& indices, const MeshDrawRange& range) const;
};

// The one the meshes use.
MeshRuntime& meshRuntime();

// render/min_instances_per_group (default 2; negative: no instancing).
void readInstancingSettings(IniConfig& settings);

} // namespace kv
