/*
 * Decides whether pairs of spheres, boxes and frustums overlap, working from values the volumes
 * already hold: squared radii, box corners and world-space plane normals. These must be up to date
 * before a call, as nothing here recomputes them. Each test looks for a reason to reject and
 * reports an overlap when it finds none.
 */
#include "core/volume/VolumeOverlap.h"

#include <cmath>

namespace kv {

bool overlapSphereSphere(const BoundingSphere& a, const BoundingSphere& b)
{
    const float distanceSquared = lengthSquared(a.pose.origin - b.pose.origin);
    // This is (a.radius + b.radius) squared, multiplied out to reuse the stored squares and avoid
    // a root. Radii 1 and 2 give 4 + 1 + 4 = 9, so centres 3 apart still touch.
    return distanceSquared <= 2.0f * a.radius * b.radius + a.radiusSquared + b.radiusSquared;
}

// Measures how far the centre lies beyond the box on each box axis; axes within the half extent
// add nothing. With half extents 1, 1, 1 and the centre at 4, 5, 0 in box axes, the excesses are 3
// and 4, so the sphere needs a radius of at least 5.
bool overlapBoxSphere(const BoxData& box, const BoundingSphere& sphere)
{
    const Vector3 d = sphere.pose.origin - box.pose.origin;
    int exceeding = 0;
    float lastExcess = 0.0f;
    float excessSquared = 0.0f;
    for (int i = 0; i < 3; ++i) {
        const float excess = std::fabs(dot(d, box.pose.rotation.row[i])) - box.halfExtents[i];
        if (excess > 0.0f) {
            ++exceeding;
            lastExcess = excess;
            excessSquared += excess * excess;
        }
    }
    if (exceeding == 0)
        return true;
    // With a single excess the distance is that excess, so plain lengths are compared without
    // squaring.
    if (exceeding == 1)
        return sphere.radius >= lastExcess;
    return sphere.radiusSquared >= excessSquared;
}

bool overlapBoxBox(const BoxData& first, const BoxData& second)
{
    // Work in the frame of the box with the longer half-extent vector.
    const bool firstIsLonger = lengthSquared(first.halfExtents) >= lengthSquared(second.halfExtents);
    const BoxData& a = firstIsLonger ? first : second;
    const BoxData& b = firstIsLonger ? second : first;
    const Vector3* aAxis = a.pose.rotation.row;
    const Vector3* bAxis = b.pose.rotation.row;
    const Vector3& ea = a.halfExtents;
    const Vector3& eb = b.halfExtents;

    // R: b's axes in a's frame. Near-parallel edges make the cross-product
    // axes degenerate; a small tolerance on |R| keeps rounding from inventing a
    // separation there.
    constexpr float parallelTolerance = 1e-6f;
    float r[3][3];
    float absR[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            r[i][j] = dot(aAxis[i], bAxis[j]);
            absR[i][j] = std::fabs(r[i][j]) + parallelTolerance;
        }
    const Vector3 d = b.pose.origin - a.pose.origin;
    // The offset between the centres in a's frame; all fifteen axis tests below project it.
    const float t[3] = {dot(d, aAxis[0]), dot(d, aAxis[1]), dot(d, aAxis[2])};

    // On each axis, ra and rb are the half lengths of the boxes' shadows. A centre distance above
    // their sum proves a gap, and one gap is enough to reject.
    for (int i = 0; i < 3; ++i) {
        const float ra = ea[i];
        const float rb = eb[0] * absR[i][0] + eb[1] * absR[i][1] + eb[2] * absR[i][2];
        if (std::fabs(t[i]) > ra + rb)
            return false;
    }
    for (int j = 0; j < 3; ++j) {
        const float ra = ea[0] * absR[0][j] + ea[1] * absR[1][j] + ea[2] * absR[2][j];
        const float rb = eb[j];
        if (std::fabs(t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j]) > ra + rb)
            return false;
    }
    // Axis a_i × b_j, with i1, i2 the other two axes of a and j1, j2 of b.
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3;
        const int i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3;
            const int j2 = (j + 2) % 3;
            const float ra = ea[i1] * absR[i2][j] + ea[i2] * absR[i1][j];
            const float rb = eb[j1] * absR[i][j2] + eb[j2] * absR[i][j1];
            if (std::fabs(t[i2] * r[i1][j] - t[i1] * r[i2][j]) > ra + rb)
                return false;
        }
    }
    return true;
}

bool overlapSphereFrustum(const BoundingSphere& sphere, const FrustumData& frustum)
{
    const Vector3 d = sphere.pose.origin - frustum.cameraPose.origin;
    // Normal 0 points back from the view, so -c is the depth of the centre in front of the camera.
    const float c = dot(d, frustum.worldNormals[0]);
    if (c > sphere.radius || -c > frustum.far)
        return false;
    for (int i = 1; i < FrustumData::NORMAL_COUNT; ++i)
        if (dot(d, frustum.worldNormals[i]) > sphere.radius)
            return false;
    return true;
}

// Marks each corner with the first side plane it lies outside, in planeOrder. A corner inside all
// four planes settles the answer at once. Otherwise the box is rejected only if all marks agree:
// corners beyond plane 1 of which some are also beyond plane 3 get marks 1 and 3, and the box is
// kept.
bool overlapBoxFrustum(const BoxData& box, const FrustumData& frustum)
{
    static constexpr int planeOrder[4] = {3, 4, 1, 2};
    int firstMark = -1;
    bool sameMark = true;
    for (const Vector3& corner : box.corners) {
        const Vector3 d = corner - frustum.cameraPose.origin;
        int mark = -1;
        for (const int plane : planeOrder)
            if (dot(d, frustum.worldNormals[plane]) > 0.0f) {
                mark = plane;
                break;
            }
        if (mark < 0)
            return true;
        if (firstMark < 0)
            firstMark = mark;
        else if (mark != firstMark)
            sameMark = false;
    }
    return !sameMark;
}

} // namespace kv
