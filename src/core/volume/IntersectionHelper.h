// Tests two rotated rectangles of 2D items with the oriented-box test. Each
// rectangle becomes a box around its centre whose half extents are the full
// width and height, so rectangles count as touching within twice their size;
// scripts of the 2D screens are tuned to that reach.
#pragma once

#include "core/volume/IntersectionHelperData2D.h"

namespace kv {

struct IntersectionHelper {
    IntersectionHelperData2D box1;
    IntersectionHelperData2D box2;

    bool testBox2Box() const;
};

} // namespace kv
