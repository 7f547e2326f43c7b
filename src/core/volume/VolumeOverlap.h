// The pairwise overlap tests behind Intersection::intersects. Touching counts
// as overlapping. The frustum tests ignore the near plane, and the box test
// also the far plane: they are culling tests that may keep a little too much.
#pragma once

#include "core/volume/BoundingSphere.h"
#include "core/volume/BoxData.h"
#include "core/volume/FrustumData.h"

namespace kv {

bool overlapSphereSphere(const BoundingSphere& a, const BoundingSphere& b);
// Distance of the sphere's centre from the box, axis by axis.
bool overlapBoxSphere(const BoxData& box, const BoundingSphere& sphere);
// Separating axes: the three axes of each box and their nine cross products.
bool overlapBoxBox(const BoxData& a, const BoxData& b);
bool overlapSphereFrustum(const BoundingSphere& sphere, const FrustumData& frustum);
// False only when all eight corners lie outside one and the same side plane.
bool overlapBoxFrustum(const BoxData& box, const FrustumData& frustum);

} // namespace kv
