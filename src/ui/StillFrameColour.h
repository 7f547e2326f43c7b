// An item's colour (its tint or its shadow's). It is an ordinary colour value
// with a type of its own, so that scripts can be handed the item's colour
// itself, resolved through its item on every use, rather than a copy.
#pragma once

#include "core/util/ARGBColor.h"

namespace kv {

struct StillFrameColour : ARGBColor {
    StillFrameColour() = default;
    constexpr StillFrameColour(float red, float green, float blue, float alpha) : ARGBColor {red, green, blue, alpha} {}
    // Plain colours convert, so `item.colour = colour` copies one in.
    constexpr StillFrameColour(const ARGBColor& colour) : ARGBColor(colour) {}
};

static_assert(sizeof(StillFrameColour) == sizeof(ARGBColor));

} // namespace kv
