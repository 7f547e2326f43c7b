// A bone's transform as model and animation files store it: rotation,
// translation and scale, 40 bytes.
#pragma once

#include "core/math/MathFields.h"
#include "core/math/Quaternion.h"
#include "core/math/Vector3.h"

#include <type_traits>

namespace kv {

struct BoneTransform {
    Quaternion rotation {0.0f, 0.0f, 0.0f, 1.0f};
    Vector3 translation {};
    Vector3 scale {1.0f, 1.0f, 1.0f};

    bool operator==(const BoneTransform&) const = default;
};
static_assert(sizeof(BoneTransform) == 40 && std::is_standard_layout_v<BoneTransform>);

inline void writeFields(FieldWriter& out, const BoneTransform& t) { out(t.rotation)(t.translation)(t.scale); }
inline void readFields(FieldReader& in, BoneTransform& t) { in(t.rotation)(t.translation)(t.scale); }

} // namespace kv
