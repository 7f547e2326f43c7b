#include "model/WorldViewCache.h"

#include <cstring>

namespace kv {

namespace {

bool sameBits(const platform::GfxMatrix& a, const platform::GfxMatrix& b)
{
    return std::memcmp(a.m.data(), b.m.data(), sizeof(a.m)) == 0;
}

} // namespace

const WorldViewProducts& WorldViewCache::productsOf(
    const platform::GfxMatrix& world, const platform::GfxMatrix& view, const platform::GfxMatrix& projection)
{
    if (held_ && sameBits(world_, world) && sameBits(view_, view) && sameBits(projection_, projection))
        return products_;
    products_.worldView = platform::gfxMultiply(world, view);
    products_.worldViewProjection = platform::gfxMultiply(products_.worldView, projection);
    world_ = world;
    view_ = view;
    projection_ = projection;
    held_ = true;
    return products_;
}

} // namespace kv
