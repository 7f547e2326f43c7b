#include "model/WorldInverseCache.h"

#include "platform/gfx/GfxMath.h"

#include <cstring>

namespace kv {

const platform::GfxMatrix& WorldInverseCache::inverseOf(const platform::GfxMatrix& world)
{
    if (held_ && std::memcmp(world_.m.data(), world.m.data(), sizeof(world_.m)) == 0)
        return inverse_;
    float determinant = 0.0f;
    if (!platform::gfxMatrixInverse(&inverse_, &determinant, world))
        inverse_ = platform::GfxMatrix::identity();
    world_ = world;
    held_ = true;
    return inverse_;
}

} // namespace kv
