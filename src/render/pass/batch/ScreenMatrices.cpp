/*
 * Converts the two virtual-screen matrices once, on the first call, and returns references to
 * those same static objects from then on.
 */
#include "render/pass/batch/ScreenMatrices.h"

#include "core/math/ScreenTransforms.h"
#include "render/device/DeviceMatrix.h"

namespace kv {
const platform::GfxMatrix& screenViewMatrix()
{
    static const platform::GfxMatrix view = toGfxMatrix(virtualScreenToClip());
    return view;
}

const platform::GfxMatrix& screenProjectionMatrix()
{
    static const platform::GfxMatrix projection = toGfxMatrix(halfPixelOffset());
    return projection;
}

} // namespace kv
