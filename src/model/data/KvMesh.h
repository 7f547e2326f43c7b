// One level of detail of a model-data element, as the model files store it:
// parts over vertex streams and one index array, the mesh's placements and
// box, its bones, morph-target sets and baked frames. The header file holds
// everything but the vertices and indices, which the data file brings.
//
// Header form: magic, u32 part count, per part six int32 (stream, reserved,
// vertex count, start index, index count, primitive count), the material and
// a 64-byte box; placement and second placement (48 bytes each); the box; u32
// bone count, per bone a u16-counted name, four bytes (palette slot, parent,
// morph set, flag byte), placement, offset and bind transform; u32 morph-set
// count and 320 bytes per set; with the element's baked flag, f32 speed, u32
// frame count, u32 matrix count and 48 bytes per matrix.
// Data form: magic, u32 stream count, each stream as a chunk, u32 index count
// and the indices as u32.
//
// Both are outside input: counts are checked against the bytes left before
// anything is allocated, and a part, bone or baked block that points outside
// the mesh is refused (-1), so later code can index without checking.
#pragma once

#include "core/math/PoseMatrix.h"
#include "model/data/KvMeshRecords.h"
#include "model/data/MeshRuntime.h"
#include "render/device/mesh/DXIndexBuffer.h"
#include "render/device/mesh/KvMeshStream.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace kv {

class DataStream;
class ClothMesh;
class MeshAnimInstance;
class MeshInstance;
class MeshInstanceMember;

class KvMesh {
public:
    static constexpr uint32_t MAGIC = 0x73836505;
    static constexpr uint32_t FLAG_ALLOCATED = 0x1;
    static constexpr uint32_t FLAG_EMPTY = 0x4;
    static constexpr uint32_t FLAG_DATA_LOADED = 0x8;
    static constexpr uint32_t FLAG_BAKED = 0x10;

    KvMesh();
    ~KvMesh();
    KvMesh(const KvMesh&) = delete;
    KvMesh& operator=(const KvMesh&) = delete;

    // The header form (header true) or the data form; bytes read or the first
    // negative result. Reading the header form frees everything first.
    [[nodiscard]] int32_t read(DataStream& stream, bool baked, bool header);
    [[nodiscard]] int32_t write(DataStream& stream, bool baked, bool header) const;
    // Mode 3 (bit 0x2 deallocates first): frees parts, streams, indices,
    // bones, baked frames, morph sets and every run-time companion, naming
    // the companions still held.
    void release(int32_t mode = RELEASE_ALL);
    static constexpr int32_t RELEASE_ALL = 3;

    // The device buffers of the mesh, then of its skinned instances and
    // groups; false when the mesh's own buffers fail.
    [[nodiscard]] bool allocate(const char* modelName, const char* elementName);
    bool deallocate();
    // Only the mesh's vertex and index buffers; false for an empty mesh, one
    // without streams or without a device, or a bad index buffer (the mesh
    // then becomes empty).
    [[nodiscard]] bool allocateBuffers(const char* modelName, const char* elementName);
    // The idle sweep: buffers not drawn for the render-cache time are freed.
    void refresh();
    bool validateTextures() const;
    // A part index, or -1 - s for the run of stream s's parts.
    bool drawPart(int32_t part);
    // The draw ranges of a part selector; false when it names nothing.
    bool resolvePart(int32_t part, MeshDrawRange& out) const;
    // The largest vertex count of the parts.
    int32_t largestPartVertexCount() const;
    bool allocated() const { return (flags & FLAG_ALLOCATED) != 0; }

    bool empty() const { return (flags & FLAG_EMPTY) != 0; }
    bool hasBakedFrames() const { return (flags & FLAG_BAKED) != 0; }
    // Whether a bone moves vertices: a bone in no palette slot only names a
    // place on the mesh (where something hangs), so a mesh of such bones
    // alone draws rigid.
    bool skinsVertices() const;
    bool dataLoaded() const { return (flags & FLAG_DATA_LOADED) != 0; }

    // A skinned copy for a model element being pushed; null without a bone
    // that skins.
    MeshAnimInstance* createSkinnedInstance();
    void deleteSkinnedInstance(MeshAnimInstance* instance);
    // Whether a skinned copy made here is still held (a release deletes the
    // copies, whoever still points to them).
    bool holdsSkinnedInstance(const MeshAnimInstance* instance) const;
    // Instancing membership of a model's element, at its level's push and pop.
    bool pushInstance(MeshInstanceMember& member, int32_t element);
    bool popInstance(MeshInstanceMember& member, int32_t element);
    // The physics layer's cloth meshes made from this mesh.
    bool pushClothInstance(ClothMesh* cloth);
    void removeClothInstance(ClothMesh* cloth);

    // The magic the writer puts first; a reader takes only MAGIC.
    uint32_t magic = MAGIC;
    uint32_t flags = FLAG_EMPTY;
    KvMeshBox box {};
    std::vector<std::unique_ptr<KvMeshStream>> streams;
    std::vector<uint32_t> indices;
    std::vector<std::unique_ptr<KvMeshPart>> parts;
    PoseMatrix placement {};
    PoseMatrix secondPlacement {};
    std::vector<MeshBone> bones;
    float bakedSpeed = 0.0f;
    uint32_t bakedFrameCount = 0;
    // Bone-major: the frames of bone 0, then of bone 1, ...
    std::vector<PoseMatrix> bakedMatrices;
    std::vector<BoneMorphTargets> morphSets;
    std::vector<std::unique_ptr<MeshAnimInstance>> skinnedInstances;
    // Models waiting for partners to form an instancing group.
    struct WaitingMember {
        MeshInstanceMember* model = nullptr;
        int32_t element = 0;
    };
    std::vector<WaitingMember> waitingMembers;
    std::vector<std::unique_ptr<MeshInstance>> instanceGroups;
    std::vector<ClothMesh*> clothMeshes;
    // The fixed clock's time of the last draw; 0 or less: never.
    double lastUse = 0.0;
    // Counts the releases: a skinned copy remembered from before one is
    // gone even if a new one took its address.
    uint32_t generation = 0;
    DXIndexBuffer indexBuffer;

private:
    int32_t readHeader(DataStream& stream, bool baked);
    int32_t readData(DataStream& stream);
    int32_t writeHeader(DataStream& stream, bool baked) const;
    int32_t writeData(DataStream& stream) const;
    bool bonesFit() const;
    bool partsFit() const;
};

} // namespace kv
