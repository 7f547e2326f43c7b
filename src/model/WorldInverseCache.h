// The inverse of the world matrix an element's shader constants were last
// set up with. A model that stands still keeps its placement from frame to
// frame, and inverting it cost more than the rest of its constants. The key
// is the matrix's bits, not its values (0 and -0 differ, a NaN matches
// itself), so the answer is always the one a fresh inversion of the same
// bits gives: the inverse, or the identity for a matrix that has none.
#pragma once

#include "model/BitKey.h"
#include "platform/gfx/GfxTypes.h"

namespace kv {

class WorldInverseCache {
public:
    const platform::GfxMatrix& inverseOf(const platform::GfxMatrix& world);

private:
    BitKey<platform::GfxMatrix> key_;
    platform::GfxMatrix inverse_;
};

} // namespace kv
