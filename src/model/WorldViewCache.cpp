#include "model/WorldViewCache.h"

namespace kv {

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
