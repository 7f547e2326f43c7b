// A rotated rectangle of a 2D item for IntersectionHelper: position of its
// top-left corner, size, and angle in degrees about its centre.
#pragma once

namespace kv {

struct IntersectionHelperData2D {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    float angle = 0.0f;
};

} // namespace kv
