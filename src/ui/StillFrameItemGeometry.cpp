// Where an item lies: its rectangle turned about its pivot, and whether a
// point of the screen falls on it.
#include "ui/StillFrameAngles.h"
#include "ui/StillFrameScriptDataItem.h"

#include <cmath>

namespace kv {

bool StillFrameScriptDataItem::hitTest(float px, float py)
{
    if (width == 0.0f || height == 0.0f)
        return false;
    // The point carried back through the item's placement: off the centre,
    // off the pivot, turned back, onto the pivot, shrunk to the unit square.
    const float radians = angle * RADIANS_PER_DEGREE;
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    const float fromPivotX = px - (x + width * 0.5f) - rx;
    const float fromPivotY = py - (y + height * 0.5f) - ry;
    const float turnedX = fromPivotX * c + fromPivotY * s;
    const float turnedY = -fromPivotX * s + fromPivotY * c;
    const float localX = (turnedX + rx) / width;
    const float localY = (turnedY + ry) / height;
    if (!(std::fabs(localX) < 0.5f && std::fabs(localY) < 0.5f))
        return false;
    return (flags & FLAG_ALPHA_TEST) == 0 || image.opaqueAt(localX + 0.5f, localY + 0.5f);
}

bool StillFrameScriptDataItem::onScreen() const
{
    return x <= 1024.0f && x + width >= 0.0f && y <= 768.0f && y + height >= 0.0f;
}

} // namespace kv
