// A physics surface material: frictions, restitution, anisotropy and a
// spring, with how two touching surfaces combine their values. Held for a
// physics engine; the game has only the built-in "default".
#pragma once

#include "core/math/Vector3.h"

#include <cstdint>
#include <string>

namespace kv {

class DataStream;

enum CombineMode : int32_t {
    COMBINE_AVERAGE = 0,
    COMBINE_MIN = 1,
    COMBINE_MULTIPLY = 2,
    COMBINE_MAX = 3
};

struct PhysicsSurface {
    static constexpr size_t MAX_NAME = 127;
    enum Flag : uint32_t {
        SURFACE_ANISOTROPIC = 0x1,
        SURFACE_SPRING = 0x4
    };

    std::string name;
    float dynamicFriction = 1.0f;
    float staticFriction = 1.0f;
    float restitution = 0.0f;
    float dynamicFrictionV = 0.0f;
    float staticFrictionV = 0.0f;
    Vector3 anisotropyDirection {1.0f, 0.0f, 0.0f};
    uint32_t flags = 0;
    int32_t frictionCombine = COMBINE_AVERAGE;
    int32_t restitutionCombine = COMBINE_AVERAGE;
    float spring = 0.0f;
    float damper = 0.0f;
    float targetValue = 0.0f;

    // A surface of that name (cut to 127 characters) with the defaults.
    static PhysicsSurface named(const std::string& name);

    // The compiled (.mat) form: one packed block holding the name behind its
    // length byte and the values; bytes written or negative.
    [[nodiscard]] int32_t writeCompiled(DataStream& stream) const;
};

} // namespace kv
