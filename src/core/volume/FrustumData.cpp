/*
 * Fills a view-frustum record in two steps: the angles give local normals and a projection, then
 * the camera pose turns the normals to world space, so the poses must be set again after the
 * angles change.
 */
#include "core/volume/FrustumData.h"

#include <cmath>
#include <numbers>

namespace kv {

void setFrustumAngles(FrustumData& frustum, float horizontalDegrees, float verticalDegrees, float near, float far)
{
    // Dividing by 360 also halves the full angle: 90 degrees gives pi/4.
    const float h = horizontalDegrees * std::numbers::pi_v<float> / 360.0f;
    const float v = verticalDegrees * std::numbers::pi_v<float> / 360.0f;
    const float ch = std::cos(h);
    const float sh = std::sin(h);
    const float cv = std::cos(v);
    const float sv = std::sin(v);
    frustum.localNormals[0] = {0.0f, 0.0f, 1.0f};
    frustum.localNormals[1] = {ch, 0.0f, sh};
    frustum.localNormals[2] = {-ch, 0.0f, sh};
    frustum.localNormals[3] = {0.0f, cv, sv};
    frustum.localNormals[4] = {0.0f, -cv, sv};

    // near and far must differ. With near 1 and far 5, q is -1.25, and a row vector at z -1 gets
    // depth 0, at z -5 depth 1.
    const float q = far / (near - far);
    frustum.projection = Matrix4{{
        {1.0f / std::tan(h), 0.0f, 0.0f, 0.0f},
        {0.0f, 1.0f / std::tan(v), 0.0f, 0.0f},
        {0.0f, 0.0f, q, -1.0f},
        {0.0f, 0.0f, near * q, 0.0f},
    }};
    frustum.far = far;
}

void setFrustumPoses(FrustumData& frustum, const PoseMatrix& secondPose, const PoseMatrix& cameraPose)
{
    frustum.secondPose = secondPose;
    frustum.cameraPose = cameraPose;
    frustum.worldNormals[0] = normalized(cameraPose.rotation.row[2]);
    for (int i = 1; i < FrustumData::NORMAL_COUNT; ++i)
        frustum.worldNormals[i] = normalized(cameraPose.rotateVector(frustum.localNormals[i]));
}

} // namespace kv
