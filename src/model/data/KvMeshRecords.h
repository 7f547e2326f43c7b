// The records a mesh stores below itself: its boxes, its parts (draw ranges
// with their materials), its bones and its morph-target sets. Fixed layouts
// are moved field by field; the raw ones keep their stored sizes.
#pragma once

#include "core/math/MathFields.h"
#include "core/math/PoseMatrix.h"
#include "core/math/Vector3.h"
#include "model/data/BoneTransform.h"
#include "render/resource/material/MaterialInfo.h"

#include <array>
#include <cstdint>
#include <string>
#include <type_traits>

namespace kv {

// A box: its half-size, its placement and the bone it follows (-1 none).
struct KvMeshBox {
    Vector3 halfSize {};
    PoseMatrix placement {};
    int32_t bone = -1;

    bool operator==(const KvMeshBox&) const = default;
};
static_assert(sizeof(KvMeshBox) == 64 && std::is_standard_layout_v<KvMeshBox>);

inline void writeFields(FieldWriter& out, const KvMeshBox& b) { out(b.halfSize)(b.placement)(b.bone); }
inline void readFields(FieldReader& in, KvMeshBox& b) { in(b.halfSize)(b.placement)(b.bone); }

// The eight morph targets of a bone.
struct BoneMorphTargets {
    static constexpr int32_t COUNT = 8;
    std::array<BoneTransform, COUNT> targets {};

    bool operator==(const BoneMorphTargets&) const = default;
};
static_assert(sizeof(BoneMorphTargets) == 320 && std::is_standard_layout_v<BoneMorphTargets>);

inline void writeFields(FieldWriter& out, const BoneMorphTargets& m)
{
    for (const BoneTransform& t : m.targets)
        out(t);
}
inline void readFields(FieldReader& in, BoneMorphTargets& m)
{
    for (BoneTransform& t : m.targets)
        in(t);
}

// One draw range of a mesh: which stream it draws from, how many of its
// vertices, which run of the mesh's indices, with what material.
struct KvMeshPart {
    // The six leading int32 fields as stored.
    static constexpr int32_t RANGE_BYTES = 24;

    int32_t stream = 0;
    int32_t reserved = 0;
    int32_t vertexCount = 0;
    int32_t startIndex = 0;
    int32_t indexCount = 0;
    int32_t primitiveCount = 0;
    MaterialInfo material;
    KvMeshBox box {};
};

// A bone of a mesh. The three small indices count from 1 into the mesh's
// skin palette, bone list and morph sets; 0 means none.
struct MeshBone {
    std::string name;
    uint8_t paletteSlot = 0;
    uint8_t parent = 0;
    uint8_t morphSet = 0;
    uint8_t flagByte = 0;
    PoseMatrix placement {};
    PoseMatrix offset {};
    BoneTransform bind {};

    bool operator==(const MeshBone&) const = default;
};

} // namespace kv
