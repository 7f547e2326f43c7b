// What the frame draws of the game's meshes until it draws scenes: the mesh
// chunks "preview_dc" (a vertex-coloured shape, format 2, drawn through an
// index buffer) and "preview_bump" (the same outline in format 9, which the
// fixed pipeline draws in its fallback format 4, coloured by the texture
// factor) under the mask "mesh" of the game's packages. Each draw goes
// through the state cache: select, commit, draw.
#pragma once

#include "platform/gfx/GfxTypes.h"
#include "render/device/mesh/DXIndexBuffer.h"
#include "render/device/mesh/KvMeshStream.h"

#include <memory>

namespace kv {

class MemoryStream;
class RenderCore;
class RenderHost;

class MeshChunkPreview {
public:
    static constexpr const char* MASK = "mesh";
    static constexpr const char* COLORED_NAME = "preview_dc";
    static constexpr const char* BUMP_NAME = "preview_bump";
    static constexpr const char* EXTENSION = ".kvms";
    // The colour the format-9 shape is drawn in.
    static constexpr uint32_t BUMP_COLOR = 0xFF30C0E0;

    // Reads the chunks of the game's packages (logged when one is bad); true
    // when there is at least one to draw.
    bool load(RenderHost& host);
    // Reads one chunk; null (logged) when it is not a mesh chunk.
    static std::unique_ptr<KvMeshStream> readChunk(MemoryStream& data, const char* name);
    // The device copies; false (logged) when one cannot be made.
    [[nodiscard]] bool allocate(const BufferDevice& device);
    void release();
    // Draws what is allocated; false when a draw fails.
    [[nodiscard]] bool draw(RenderCore& render);
    // The coloured shape alone, placed by `world`, with the stage states
    // the caller set; false when it is not allocated or the draw fails.
    [[nodiscard]] bool drawShape(RenderCore& render, const platform::GfxMatrix& world);

    bool loaded() const { return colored_ || bump_; }

private:
    std::unique_ptr<KvMeshStream> colored_;
    std::unique_ptr<KvMeshStream> bump_;
    // A closed fan around the first vertex of the coloured shape.
    DXIndexBuffer fan_;
};

} // namespace kv
