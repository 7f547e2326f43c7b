// One live point of a particle layer: where it is drawn and with which
// texture rectangle and colour (the part the primitive batch reads), and
// its simulation state (age, motion, animation frame, rotation, the pose it
// was born in). A saved layer keeps each point as the 272 bytes laid out
// below, little-endian, reserved bytes zero.
#pragma once

#include "core/math/PoseMatrix.h"
#include "core/math/Vector3.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace kv {

class DataStream;
struct ParticleRecord;

struct ParticlePoint {
    static constexpr int32_t STORED_SIZE = 272;

    // Passed the frustum test this frame; the batch draws only these.
    uint8_t visible = 0;
    std::array<uint8_t, 3> reserved1 {};
    // Texture rectangle; a negative width or height flips it.
    float texU = 0.0f;
    float texV = 0.0f;
    float texWidth = 0.0f;
    float texHeight = 0.0f;
    std::array<float, 4> colour {};
    // World position to draw at.
    Vector3 position;
    // Quad half-size across.
    float width = 0.0f;
    // Unit orientation of the quad.
    Vector3 direction;
    // Quad half-size along.
    float length = 0.0f;
    std::array<uint8_t, 4> reserved68 {};
    double reserved72 = 0.0;
    // 1 / lifetime in seconds.
    float lifeRate = 0.0f;
    // 0 at birth; the point dies past 1.
    float age = 0.0f;
    // Position and motion in the emitter frame.
    Vector3 local;
    Vector3 acceleration;
    Vector3 velocity;
    std::array<uint8_t, 4> reserved124 {};
    float framePosition = 0.0f;
    float frameOffset = 0.0f;
    float frameDirection = 0.0f;
    float frameRate = 0.0f;
    uint8_t flipV = 0;
    std::array<uint8_t, 3> reserved145 {};
    float rotationOffset = 0.0f;
    float rotationDirection = 0.0f;
    std::array<uint8_t, 4> reserved156 {};
    // The sampled position of the age on the curves.
    int32_t i0 = 0;
    int32_t i1 = 0;
    double f = 0.0;
    // The emitter's scaled pose at birth.
    PoseMatrix birthPose;
    // Used for culling and bounds.
    Vector3 worldPosition;
    // The velocity in world axes (velocity stretch only).
    Vector3 worldVelocity;
    // Seconds since birth.
    double absoluteAge = 0.0;
    // Mean of the layer's scale components at birth.
    float sizeScale = 0.0f;
    float sizeFactor = 0.0f;
    float rotationFactor = 0.0f;
    std::array<uint8_t, 4> reserved268 {};

    // Bytes moved, or the first negative result.
    [[nodiscard]] int32_t read(DataStream& stream);
    [[nodiscard]] int32_t write(DataStream& stream) const;
    // What the primitive batch reads of the point.
    ParticleRecord record() const;
};

static_assert(sizeof(ParticlePoint) == ParticlePoint::STORED_SIZE);
static_assert(offsetof(ParticlePoint, texU) == 4);
static_assert(offsetof(ParticlePoint, texHeight) == 16);
static_assert(offsetof(ParticlePoint, colour) == 20);
static_assert(offsetof(ParticlePoint, position) == 36);
static_assert(offsetof(ParticlePoint, width) == 48);
static_assert(offsetof(ParticlePoint, direction) == 52);
static_assert(offsetof(ParticlePoint, length) == 64);
static_assert(offsetof(ParticlePoint, reserved72) == 72);
static_assert(offsetof(ParticlePoint, lifeRate) == 80);
static_assert(offsetof(ParticlePoint, age) == 84);
static_assert(offsetof(ParticlePoint, local) == 88);
static_assert(offsetof(ParticlePoint, acceleration) == 100);
static_assert(offsetof(ParticlePoint, velocity) == 112);
static_assert(offsetof(ParticlePoint, framePosition) == 128);
static_assert(offsetof(ParticlePoint, frameRate) == 140);
static_assert(offsetof(ParticlePoint, flipV) == 144);
static_assert(offsetof(ParticlePoint, rotationOffset) == 148);
static_assert(offsetof(ParticlePoint, rotationDirection) == 152);
static_assert(offsetof(ParticlePoint, i0) == 160);
static_assert(offsetof(ParticlePoint, i1) == 164);
static_assert(offsetof(ParticlePoint, f) == 168);
static_assert(offsetof(ParticlePoint, birthPose) == 176);
static_assert(offsetof(ParticlePoint, worldPosition) == 224);
static_assert(offsetof(ParticlePoint, worldVelocity) == 236);
static_assert(offsetof(ParticlePoint, absoluteAge) == 248);
static_assert(offsetof(ParticlePoint, sizeScale) == 256);
static_assert(offsetof(ParticlePoint, sizeFactor) == 260);
static_assert(offsetof(ParticlePoint, rotationFactor) == 264);

} // namespace kv
