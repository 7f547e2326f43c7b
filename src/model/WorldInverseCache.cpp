#include "model/WorldInverseCache.h"

#include "platform/gfx/GfxMath.h"

namespace kv {

// Its bits are the key: sixteen floats with no padding between them.
static_assert(sizeof(platform::GfxMatrix) == 16 * sizeof(float));

const platform::GfxMatrix& WorldInverseCache::inverseOf(const platform::GfxMatrix& world)
{
    if (key_.holdsOrTakes(world))
        return inverse_;
    float determinant = 0.0f;
    if (!platform::gfxMatrixInverse(&inverse_, &determinant, world))
        inverse_ = platform::GfxMatrix::identity();
    return inverse_;
}

} // namespace kv
