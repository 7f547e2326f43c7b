// The frame's view evaluation of the scene's models: whether the current
// camera sees each drawn model. Random background characters are drawn
// again only while no one looks at them, and a new one stops being new at
// its first evaluation.
#include "scene/Scene.h"

#include "model/Model.h"

#include <cmath>

namespace kv {

namespace {

// A model counts as seen when its origin projects in front of the camera
// and within the frame, widened by a tenth so that a character half out of
// the frame still counts as seen.
constexpr float VIEW_MARGIN = 1.1f;

bool cameraSees(const CameraCore& camera, const Vector3& p)
{
    const auto& m = camera.viewProjection().m;
    const float x = p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + m[3][0];
    const float y = p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + m[3][1];
    const float w = p.x * m[0][3] + p.y * m[1][3] + p.z * m[2][3] + m[3][3];
    if (!(w > 0.0f))
        return false;
    return std::fabs(x) <= w * VIEW_MARGIN && std::fabs(y) <= w * VIEW_MARGIN;
}

} // namespace

void Scene::evaluateModelViews()
{
    const CameraCore* camera =
        currentCamera_ >= 0 && currentCamera_ < static_cast<int32_t>(cameras_.size())
            ? cameras_[static_cast<size_t>(currentCamera_)].get()
            : nullptr;
    for (int32_t i = 0; i < modelCount(); ++i) {
        Model* model = modelAt(i);
        if (!model || !model->drawn())
            continue;
        PoseMatrix pose;
        (void)model->getWorldPose(pose);
        model->evaluateView(camera && cameraSees(*camera, pose.origin));
    }
}

} // namespace kv
