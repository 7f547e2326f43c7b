// The current camera reflected in a horizontal water plane for the mirror
// pass: only the vertical components are mirrored (the plane is taken as
// horizontal at the height of its point), the axes are rebuilt right-handed,
// and geometry beyond the water is clipped by user clip plane 0. end puts
// the camera back where begin found it and turns the clipping off.
#pragma once

#include "core/math/Matrix4.h"
#include "core/math/PoseMatrix.h"
#include "platform/gfx/GfxTypes.h"

#include <array>

namespace kv {

class CurrentTime;
class RenderScene;
class VideoDevice;

class MirrorCamera {
public:
    // The pose seen from below a horizontal plane at `planeHeight`.
    static PoseMatrix reflect(const PoseMatrix& pose, float planeHeight);
    // The plane through `point` with `normal`, in the clip space of
    // `viewProjection`.
    static platform::GfxPlane clipPlane(const std::array<float, 3>& point, const std::array<float, 3>& normal,
        const Matrix4& viewProjection);

    // Nothing without a current camera.
    void begin(RenderScene& scene, VideoDevice& video, const std::array<float, 3>& point,
        const std::array<float, 3>& normal, const CurrentTime& time);
    void end(RenderScene& scene, VideoDevice& video, const CurrentTime& time);

private:
    PoseMatrix saved_ = PoseMatrix::identity();
};

} // namespace kv
