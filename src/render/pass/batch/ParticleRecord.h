// What the primitive batch reads of one particle of a particle layer.
#pragma once

#include "core/math/Vector3.h"

#include <array>
#include <cstdint>

namespace kv {

struct ParticleRecord {
    bool alive = false;
    // Texture rectangle: corner and size in texture coordinates.
    float u = 0.0f;
    float v = 0.0f;
    float texWidth = 1.0f;
    float texHeight = 1.0f;
    std::array<float, 3> colour {1.0f, 1.0f, 1.0f};
    float alpha = 1.0f;
    Vector3 position;
    float width = 1.0f;
    // Orientation modes 0 and 4 read it in camera axes.
    Vector3 direction;
    float length = 1.0f;
    Vector3 velocity;
};

} // namespace kv
