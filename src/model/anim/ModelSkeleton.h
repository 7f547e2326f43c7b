// A model's skeleton: the bones of the meshes of its pushed levels of
// detail, one record per bone name, kept sorted by name, with the order in
// which a pose pass visits them (every parent before its children).
#pragma once

#include "core/math/PoseMatrix.h"
#include "model/data/BoneTransform.h"
#include "model/data/KvMeshRecords.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace kv {

class Model;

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
    std::array<float, 8> morphWeights {};
    Model* model = nullptr;
    uint32_t flags = 0;
    int32_t partialCount = 0;

    bool orderStale() const { return (flags & SKELETON_ORDER_STALE) != 0; }
    // The bone of that name by binary search, or -1.
    int32_t findBone(std::string_view name) const;
};

} // namespace kv
