// What the shader core's bindings read besides their own values: the bone
// and particle limits the programs are built for, the camera the frame is
// drawn with (row-vector matrices: a point transforms as p * M; the inverse
// view's rows are the camera's right, up, forward and eye) and the shader
// clock, with the three pose records derived from the scene camera.
#pragma once

#include "core/math/PoseMatrix.h"
#include "platform/gfx/GfxTypes.h"

#include <array>
#include <cstdint>

namespace kv {

struct ShaderGlobals {
    // Before the shader core's initialization raises them for the programs.
    static constexpr int32_t DEFAULT_MAX_BONES = 60;
    static constexpr int32_t DEFAULT_MAX_PARTICLES = 40;

    int32_t maxBones = DEFAULT_MAX_BONES;
    int32_t maxParticles = DEFAULT_MAX_PARTICLES;
    platform::GfxMatrix view;
    platform::GfxMatrix viewInverse;
    platform::GfxMatrix projection;
    platform::GfxMatrix viewProjection;
    // Seconds of the real clock's cycle, its square and its inverse.
    float time = 0.0f;
    float timeSquared = 0.0f;
    float inverseTime = 0.0f;
    // The view, the camera's placement (the inverse view) and the view with
    // its projection, as placements: rotation rows and translation.
    std::array<PoseMatrix, 3> poses {};
};

} // namespace kv
