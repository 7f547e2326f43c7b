// Matrix and plane helpers in the shape the renderer calls them: row-vector
// matrices (p * M) and planes a*x + b*y + c*z + d*w.
#pragma once

#include "platform/gfx/GfxTypes.h"

namespace kv::platform {

// The inverse of `m` into `out`; false, with `out` untouched, when `m` has no
// inverse. `determinant` (may be null) receives m's determinant either way.
bool gfxMatrixInverse(GfxMatrix* out, float* determinant, const GfxMatrix& m);
GfxMatrix gfxMatrixTranspose(const GfxMatrix& m);

// The plane through `point` with normal `normal` (not normalized).
GfxPlane gfxPlaneFromPointNormal(const GfxVector3& point, const GfxVector3& normal);
// (a, b, c, d) * m. To move a plane with the points that `t` moves, pass the
// transpose of t's inverse.
GfxPlane gfxPlaneTransform(const GfxPlane& plane, const GfxMatrix& m);

} // namespace kv::platform
