// An instancing group of a mesh: the models that show the mesh's element with
// the same look, merged into one set of streams and indices so that one draw
// covers them all. Each member's copy of the geometry is placed by the
// member's world matrix; the group is rebuilt whenever its membership
// changes. 16-bit indices bound a group: member m's copy of a stream starts at
// vertex m x the stream's count, so the group is full once another member
// would take a merged stream to 65535 vertices. A group that cannot be made
// on the device draws nothing until its membership changes; the mesh and its
// other groups are not affected.
#pragma once

#include "model/data/MeshInstanceMember.h"
#include "render/device/mesh/DXIndexBuffer.h"
#include "render/device/mesh/KvMeshStream.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace kv {

class KvMesh;

class MeshInstance {
public:
    static constexpr uint32_t FLAG_ALLOCATED = 0x1;
    static constexpr uint32_t FLAG_FULL = 0x2;
    // The last allocation failed: no retry at every draw.
    static constexpr uint32_t FLAG_FAILED = 0x4;
    // The merged vertex count a group must stay below.
    static constexpr int32_t VERTEX_LIMIT = 65535;

    struct Member {
        MeshInstanceMember* model = nullptr;
        int32_t element = 0;
    };

    MeshInstance(KvMesh& mesh, const ModelElementInfo& look) : key(look), mesh_(&mesh) {}
    ~MeshInstance();
    MeshInstance(const MeshInstance&) = delete;
    MeshInstance& operator=(const MeshInstance&) = delete;

    bool allocated() const { return (flags & FLAG_ALLOCATED) != 0; }
    bool full() const { return (flags & FLAG_FULL) != 0; }
    bool failed() const { return (flags & FLAG_FAILED) != 0; }
    bool holds(const MeshInstanceMember& model) const;

    bool addModel(MeshInstanceMember& model, int32_t element);
    // False when the model is not a member.
    bool removeModel(const MeshInstanceMember& model);
    [[nodiscard]] bool allocate(const char* modelName, const char* elementName);
    bool deallocate();
    // A part index, or -1 - s for the run of stream s's parts; every range
    // covers all members.
    bool drawPart(int32_t part);
    // Drops streams, index buffer and members without messages (the mesh's
    // release).
    void dropAll();

    // The merged indices: each part's block at (start index x members), the
    // member copies in member order, triangles reversed for a placement with
    // a positive determinant (what a right-handed model turns into on the
    // device), kept for a mirrored one.
    std::vector<uint32_t> mergedIndices(const std::vector<PoseMatrix>& placements) const;
    // Every member's placed copy of the mesh's vertices into the group's
    // streams.
    void buildGeometry(const std::vector<PoseMatrix>& placements);

    ModelElementInfo key;
    DXIndexBuffer indexBuffer;
    std::vector<std::unique_ptr<KvMeshStream>> streams;
    double lastUse = -1.0;
    uint32_t flags = 0;
    std::vector<Member> members;

private:
    std::vector<PoseMatrix> memberPlacements() const;
    // The vertex count of the largest stream a part draws from: one
    // member's share of the merged index range.
    int32_t memberVertexCount() const;
    void updateFull();

    KvMesh* mesh_;
};

} // namespace kv
