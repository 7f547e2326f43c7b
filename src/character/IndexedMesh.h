// The cloth mesh of one model element level of detail: its own vertex and
// index buffers, drawn as one indexed triangle list before the level's own
// geometry. Without a physics engine nothing makes one; a level keeps what
// it is given and draws and releases it.
#pragma once

#include "character/ClothMesh.h"
#include "render/device/mesh/DXIndexBuffer.h"
#include "render/device/mesh/DXVertexBuffer.h"

#include <cstdint>
#include <functional>

namespace kv {

class DeviceStateCache;
class KvMesh;

class IndexedMesh final : public ClothMesh {
public:
    // Cleared when the mesh is not to be drawn.
    bool drawn = true;
    DXVertexBuffer vertices;
    DXIndexBuffer indices;
    int32_t vertexCount = 0;
    int32_t indexCount = 0;
    // The level's mesh whose cloth list holds this one; null when unlisted.
    KvMesh* listedIn = nullptr;

    // False without drawing when the mesh is flagged off, lacks a buffer,
    // has no device or a buffer is still locked. Otherwise both buffers
    // become pending, `prepare` sets the render states and the current
    // shader's sampler sets (the cache's own commit without it), and the
    // mesh is drawn from base vertex 0, minimum index 0 and start index 0,
    // indexCount / 3 triangles; true when the draw succeeds.
    [[nodiscard]] bool draw(DeviceStateCache* cache, const std::function<void()>& prepare = {});
    // Unlocks and frees both buffers and leaves the cloth list. Always true.
    bool release();
};

} // namespace kv
