#include "render/pass/batch/ScreenMatrices.h"

#include "core/math/ScreenTransforms.h"

namespace kv {
namespace {

platform::GfxMatrix toGfx(const Matrix4& source)
{
    platform::GfxMatrix matrix;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            matrix.at(row, column) = source.m[row][column];
    return matrix;
}

} // namespace

const platform::GfxMatrix& screenViewMatrix()
{
    static const platform::GfxMatrix view = toGfx(virtualScreenToClip());
    return view;
}

const platform::GfxMatrix& screenProjectionMatrix()
{
    static const platform::GfxMatrix projection = toGfx(halfPixelOffset());
    return projection;
}

} // namespace kv
