#include "platform/gfx/GfxTypes.h"

#include <algorithm>

namespace kv::platform {

GfxMatrix gfxMultiply(const GfxMatrix& a, const GfxMatrix& b)
{
    GfxMatrix result;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) {
                sum += a.at(row, k) * b.at(k, column);
            }
            result.at(row, column) = sum;
        }
    }
    return result;
}

GfxRect gfxIntersect(const GfxRect& a, const GfxRect& b)
{
    GfxRect result {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
        std::min(a.bottom, b.bottom)};
    if (result.empty()) {
        return {};
    }
    return result;
}

} // namespace kv::platform
