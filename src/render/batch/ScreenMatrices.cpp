/*
 * Builds once, on first use, the two fixed matrices that carry 1024x768 screen coordinates to clip
 * space.
 */
#include "render/batch/ScreenMatrices.h"

namespace kv {
namespace {

platform::GfxMatrix makeScreenView()
{
    platform::GfxMatrix view;
    // With y pointing down, x = 512 gives 512/512 - 1 = 0 and y = 384 gives 1 - 384/384 = 0.
    view.at(0, 0) = 1.0f / 512.0f;
    view.at(1, 1) = -1.0f / 384.0f;
    view.at(3, 0) = -1.0f;
    view.at(3, 1) = 1.0f;
    return view;
}

platform::GfxMatrix makeScreenProjection()
{
    platform::GfxMatrix projection;
    projection.at(3, 0) = -1.0f / 2048.0f;
    projection.at(3, 1) = 1.0f / 1536.0f;
    return projection;
}

} // namespace

const platform::GfxMatrix& screenViewMatrix()
{
    static const platform::GfxMatrix view = makeScreenView();
    return view;
}

const platform::GfxMatrix& screenProjectionMatrix()
{
    static const platform::GfxMatrix projection = makeScreenProjection();
    return projection;
}

} // namespace kv
