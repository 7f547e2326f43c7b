// What an element's draws work out from its world placement: the device's
// world matrix, whether the placement mirrors (a positive determinant of its
// turn) and the matrix's inverse. A model that stands still gives the same
// placement draw after draw, and each draw worked all three out again. The
// key is the placement's bits, not its values (0 and -0 differ, a NaN
// matches itself), so the answers are always the ones worked out afresh from
// the same bits.
#pragma once

#include "core/math/PoseMatrix.h"
#include "model/BitKey.h"
#include "platform/gfx/GfxTypes.h"

namespace kv {

class ElementPlacement {
public:
    // Worked out afresh; the inverse waits for its first use.
    explicit ElementPlacement(const PoseMatrix& placement);
    ElementPlacement() = default;

    const platform::GfxMatrix& world() const { return world_; }
    bool positiveDeterminant() const { return positiveDeterminant_; }
    // The world matrix's inverse, or the identity for one that has none;
    // inverted at the first ask, since the fixed pipeline and the depth
    // passes never ask.
    const platform::GfxMatrix& worldInverse() const;

private:
    platform::GfxMatrix world_ = platform::GfxMatrix::identity();
    mutable platform::GfxMatrix inverse_;
    bool positiveDeterminant_ = false;
    mutable bool inverted_ = false;
};

class ElementPlacementCache {
public:
    // The answers for `placement`; the reference holds until the next call
    // with other bits.
    const ElementPlacement& of(const PoseMatrix& placement);

private:
    BitKey<PoseMatrix> key_;
    ElementPlacement derived_;
};

} // namespace kv
