// The cells of a rain map that the scene rain draws around its camera: the
// field gathered for one frame (RainCellRef) and the slots that keep a drop
// mesh for each cell from frame to frame (RainCellSlot), with the field's
// settings and the falloff of the draw amount with a cell's distance.
//
// A drop is four vertices of format 16 at one point, the jittered sample
// point at its height: normal (phase, 1, 0), texture coordinates (-0.5, 1),
// (-0.5, 0), (0.5, 0), (0.5, 1), lightmap coordinates (u0 or u1, fall
// length). The drop program expands and moves them.
#pragma once

#include "render/device/mesh/KvMeshStreamFormats.h"

#include <cstdint>
#include <memory>

namespace kv {

using RainDropMesh = KvMeshStream_KvMS_LM_N;

// Section "rain" of the settings.
struct RainSettings {
    // Cells drawn on each side of the camera's cell along X and along Z.
    int32_t rainmap_field_x = 3;
    int32_t rainmap_field_z = 3;
    // Base of the distance falloff of the draw amount.
    float rainmap_min_power = 1.1f;

    // (2 fx + 1) x (2 fz + 1); a negative side counts as 0.
    int32_t slotCount() const;
};

struct RainCellRef {
    int32_t col = 0;
    int32_t row = 0;
    // 0 at the camera's cell, 1 at the corners of the field.
    float distance = 0.0f;
    bool visible = false;
};

enum RainSlotFlag : uint32_t {
    RAIN_SLOT_ASSIGNED = 0x1,
    RAIN_SLOT_VISIBLE = 0x2,
    // Building the mesh failed; not tried again while the slot keeps its cell.
    RAIN_SLOT_FAILED = 0x4,
};

struct RainCellSlot {
    std::unique_ptr<RainDropMesh> mesh;
    int32_t col = 0;
    int32_t row = 0;
    float distance = 0.0f;
    uint32_t flags = 0;

    // Destroys the mesh with its device buffer; the slot holds no cell.
    void release();
};

// How much of a cell's mesh a pass draws: (m - distance)^2 x intensity for
// drops, (m - distance^2) x intensity for ripples (m the min power).
float rainDrawFactor(bool drops, float distance, float minPower, float intensity);
// Of a mesh of `vertexCount` vertices (vertexCount / 4 drops), the
// triangles drawn at `factor`: drops x factor truncated, at most the drops;
// 0 below one.
int32_t rainDrawTriangles(int32_t vertexCount, float factor);

} // namespace kv
