// A model's skeleton: the bones of the meshes of its pushed levels of
// detail, one record per bone name, kept sorted by name, with the order in
// which a pose pass visits them (every parent before its children).
#pragma once

#include "core/math/PoseMatrix.h"
#include "model/anim/BoneTracker.h"
#include "model/data/BoneTransform.h"
#include "model/data/KvMeshRecords.h"

#include <string>

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace kv {

class AnimationMapData;
class KvMesh;
class Model;

// A bone transform as a placement: scale, then rotation, then translation.
PoseMatrix boneTransformMatrix(const BoneTransform& transform);

struct SkeletonBone {
    static constexpr int32_t NAME_BYTES = 128;
    // flags
    static constexpr uint32_t BONE_PLACED = 0x8;
    static constexpr uint32_t BONE_MESH_FLAG_28 = 0x100;
    static constexpr uint32_t BONE_PARTIAL_POSE = 0x800;
    static constexpr uint32_t BONE_ROOT_MOTION = 0x100000;
    static constexpr uint32_t BONE_HAS_TRACKER = 0x200000;
    static constexpr uint32_t BONE_HAS_OFFSET = 0x1000000;

    std::array<char, NAME_BYTES> name {};
    std::array<char, NAME_BYTES> parentName {};    // empty for a root
    int32_t users = 0;
    BoneTransform local;
    BoneTransform bind;
    PoseMatrix matrix {};
    PoseMatrix offsetMatrix {};
    // Per mask index of an animation instance (0 body, 3 face), how much
    // of an instance's weight reaches this bone.
    std::array<float, 5> channelMasks {};
    int16_t parent = -1;
    int16_t morphSet = -1;
    int16_t tracker = -1;
    uint32_t flags = 0;

    std::string_view nameView() const { return name.data(); }
};

struct ModelSkeleton {
    static constexpr uint32_t SKELETON_ORDER_STALE = 0x2;

    std::vector<int32_t> order;
    std::vector<SkeletonBone> bones;    // sorted by name, byte-wise
    std::vector<BoneMorphTargets> morphTargets;
    std::vector<BoneTracker> boneTrackers;
    std::array<float, 8> morphWeights {};
    Model* model = nullptr;
    uint32_t flags = 0;
    int32_t partialCount = 0;

    bool orderStale() const { return (flags & SKELETON_ORDER_STALE) != 0; }
    // The bone of that name by binary search, or -1.
    int32_t findBone(std::string_view name) const;

    // A level of detail's mesh bone joins the skeleton: a new record for a
    // new name (with a copy of its morph targets, and a bone tracker when
    // its name is a tracked bone's and the tracker map lets it follow a
    // look target), and one more user either way. Without a map no bone is
    // tracked. The bone's index, or -1 for an index outside the mesh's bones.
    int32_t addBone(int32_t meshBone, const KvMesh& mesh, const AnimationMapData* trackerMap = nullptr);
    // A named bone that no mesh brings: a root placed by `bind`, one user.
    int32_t addPlacedBone(std::string_view name, const BoneTransform& bind);
    // One user less; the last user takes the record (and its morph targets
    // and tracker) away. The bone's former index, or -1 when no bone has its name.
    int32_t removeLodBone(int32_t meshBone, const KvMesh& mesh);
    // Resolves parents by name and lists the bones parents first, with the
    // partial pose's length, then places them in their bind pose. Bones
    // whose parents go round in a circle (meshes that disagree on who is
    // whose parent) are placed as roots, with one error line.
    void sort();
    void computeBindMatrices();
    // remap[i] becomes the skeleton bone of mesh bone i (0 when the skeleton
    // has none of its name); true only when every bone was found. Refused
    // while the order is stale, as indices are about to change.
    bool remapMesh(const KvMesh& mesh, std::vector<int32_t>& remap) const;

private:
    SkeletonBone makeSkeletonBone(const MeshBone& source, const KvMesh& mesh) const;
    int32_t insertBone(SkeletonBone bone);
    void dropMorphSet(int32_t set);
    void dropTracker(int32_t tracker);
};

// The thirteen bones of the face, whose motion the face channel owns.
bool isFaceBone(std::string_view name);

} // namespace kv
