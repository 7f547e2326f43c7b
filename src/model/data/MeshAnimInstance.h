// A skinned copy of a mesh's streams that the CPU skins for renderers without
// vertex shaders: one stream per mesh stream with blend weights (null for the
// others), drawn with the mesh's index buffer.
#pragma once

#include "core/math/PoseMatrix.h"
#include "render/device/mesh/KvMeshStream.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace kv {

class KvMesh;

class MeshAnimInstance {
public:
    static constexpr uint32_t FLAG_ALLOCATED = 0x1;
    static constexpr uint32_t FLAG_ALLOCATING = 0x2;
    static constexpr uint32_t FLAG_SKIP_FIRST_SKIN = 0x4;

    explicit MeshAnimInstance(KvMesh& mesh) : mesh_(&mesh) {}
    ~MeshAnimInstance();
    MeshAnimInstance(const MeshAnimInstance&) = delete;
    MeshAnimInstance& operator=(const MeshAnimInstance&) = delete;

    bool allocated() const { return (flags & FLAG_ALLOCATED) != 0; }
    // Makes the streams (allocating the mesh first when needed), gives them
    // the bind pose unless 0x4 is set, and their device buffers.
    [[nodiscard]] bool allocate(const char* modelName, const char* elementName);
    bool deallocate();
    // One matrix per mesh bone; none gives the bind pose.
    bool skin(const std::vector<PoseMatrix>& matrices);
    // Sends every stream to its device buffer, discarding the old contents.
    bool upload();
    // A part index, or -1 - s for the run of stream s's parts.
    bool drawPart(int32_t part);
    // Drops every stream and its buffer without messages (the mesh's release).
    void dropStreams();

    KvMesh& mesh() const { return *mesh_; }

    uint32_t flags = 0;
    double lastUse = -1.0;
    std::vector<std::unique_ptr<KvMeshStream>> streams;

private:
    KvMesh* mesh_;
};

} // namespace kv
