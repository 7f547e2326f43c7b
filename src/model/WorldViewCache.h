// The world-view and world-view-projection products an element's shader
// constants were last set up with. A model that stands still before a camera
// that stands still needs the same two 4 x 4 products draw after draw, and
// they cost more than the rest of its matrices. The key is the bits of the
// three factors, not their values (0 and -0 differ, a NaN matches itself),
// so the answer is always the one fresh products of the same bits give.
#pragma once

#include "model/BitKey.h"
#include "platform/gfx/GfxTypes.h"

namespace kv {

struct WorldViewProducts {
    platform::GfxMatrix worldView;
    platform::GfxMatrix worldViewProjection;
};

class WorldViewCache {
public:
    // world × view and (world × view) × projection.
    const WorldViewProducts& productsOf(
        const platform::GfxMatrix& world, const platform::GfxMatrix& view, const platform::GfxMatrix& projection);

private:
    BitKey<platform::GfxMatrix, platform::GfxMatrix, platform::GfxMatrix> key_;
    WorldViewProducts products_;
};

} // namespace kv
