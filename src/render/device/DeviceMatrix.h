// An engine matrix in the device's form: both are row-major with row
// vectors, so the numbers are copied as they stand.
#pragma once

#include "core/math/Matrix4.h"
#include "platform/gfx/GfxTypes.h"

#include <bit>

namespace kv {

static_assert(sizeof(Matrix4) == sizeof(platform::GfxMatrix) && std::is_trivially_copyable_v<platform::GfxMatrix>);

inline platform::GfxMatrix toGfxMatrix(const Matrix4& matrix)
{
    return std::bit_cast<platform::GfxMatrix>(matrix);
}

} // namespace kv
