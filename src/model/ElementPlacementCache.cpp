/*
 * Keeps what is derived from one placement and rebuilds it when the placement's bits change,
 * leaving the inverse to the first worldInverse call.
 */
#include "model/ElementPlacementCache.h"

#include "platform/gfx/GfxMath.h"
#include "render/device/DeviceMatrix.h"

namespace kv {

// Its bits are the key: twelve floats with no padding between them.
static_assert(sizeof(PoseMatrix) == 12 * sizeof(float));

// The sign of row 0 dotted with the cross product of rows 1 and 2 gives the handedness: the
// identity gives 1, one flipped axis gives -1.
ElementPlacement::ElementPlacement(const PoseMatrix& placement)
    : world_(toGfxMatrix(placement.toMatrix4x4())),
      positiveDeterminant_(
          dot(placement.rotation.row[0], cross(placement.rotation.row[1], placement.rotation.row[2])) > 0.0f)
{
}

const platform::GfxMatrix& ElementPlacement::worldInverse() const
{
    if (inverted_)
        return inverse_;
    float determinant = 0.0f;
    if (!platform::gfxMatrixInverse(&inverse_, &determinant, world_))
        inverse_ = platform::GfxMatrix::identity();
    // Set after a failed inversion too, so a singular matrix is not tried again.
    inverted_ = true;
    return inverse_;
}

const ElementPlacement& ElementPlacementCache::of(const PoseMatrix& placement)
{
    // Assigning a whole new object also clears inverted_, so an old inverse can't outlive its
    // matrix.
    if (!key_.holdsOrTakes(placement))
        derived_ = ElementPlacement(placement);
    return derived_;
}

} // namespace kv
