// The frame's camera reflected in a horizontal water plane for the mirror
// pass: only the vertical components are mirrored (the plane is taken as
// horizontal at the height of its point) and the axes are rebuilt
// right-handed; the mirror view carries the reflected camera, and geometry
// beyond the water is clipped by the plane in the view's clip space.
#pragma once

#include "core/math/Matrix4.h"
#include "core/math/PoseMatrix.h"
#include "platform/gfx/GfxTypes.h"
#include "render/pass/FrameView.h"

#include <array>

namespace kv {

class MirrorCamera {
public:
    // The pose seen from below a horizontal plane at `planeHeight`.
    static PoseMatrix reflect(const PoseMatrix& pose, float planeHeight);
    // The plane through `point` with `normal`, in the clip space of
    // `viewProjection`.
    static platform::GfxPlane clipPlane(const std::array<float, 3>& point, const std::array<float, 3>& normal,
        const Matrix4& viewProjection);

    // The view of `frame`'s camera seen from below the horizontal plane
    // through `point`: a mirror pass's view.
    static FrameView reflectedView(const FrameView& frame, const std::array<float, 3>& point);
};

} // namespace kv
