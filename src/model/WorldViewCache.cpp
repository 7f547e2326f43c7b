#include "model/WorldViewCache.h"

namespace kv {

// Its bits are the key: sixteen floats with no padding between them.
static_assert(sizeof(platform::GfxMatrix) == 16 * sizeof(float));

const WorldViewProducts& WorldViewCache::productsOf(
    const platform::GfxMatrix& world, const platform::GfxMatrix& view, const platform::GfxMatrix& projection)
{
    if (!key_.holdsOrTakes(world, view, projection)) {
        products_.worldView = platform::gfxMultiply(world, view);
        products_.worldViewProjection = platform::gfxMultiply(products_.worldView, projection);
    }
    return products_;
}

} // namespace kv
