#include "kvimage/ItemPictures.h"

#include "core/log/Logger.h"
#include "kvimage/ImageWriter.h"

#include <algorithm>
#include <cmath>

namespace kv {

namespace {

// The colour at half its brightness, for a shape's rim.
uint32_t rimOf(uint32_t argb)
{
    const uint32_t rgb = (argb >> 1) & 0x7F7F7Fu;
    return (argb & 0xFF000000u) | rgb;
}

// A shape given as a test of a point in the unit square (0..1 across and
// down), filled with `fill` and rimmed a pixel or two wide in its darker
// colour: a pixel is rim when a neighbour `rim` pixels away lies outside.
template <typename Inside>
void drawItemShape(ImageBuffer& image, uint32_t fill, const Inside& inside)
{
    const int32_t size = image.width();
    const int32_t rim = size >= 64 ? 2 : 1;
    const auto at = [&](int32_t x, int32_t y) {
        return inside((static_cast<double>(x) + 0.5) / size, (static_cast<double>(y) + 0.5) / size);
    };
    for (int32_t y = 0; y < size; ++y) {
        for (int32_t x = 0; x < size; ++x) {
            if (!at(x, y))
                continue;
            const bool edge = !at(x - rim, y) || !at(x + rim, y) || !at(x, y - rim) || !at(x, y + rim);
            setPixel(image, x, y, edge ? rimOf(fill) : fill);
        }
    }
}

bool inBox(double x, double y, double left, double top, double right, double bottom)
{
    return x >= left && x <= right && y >= top && y <= bottom;
}

// Within `half` of the segment from (ax, ay) to (bx, by).
bool nearSegment(double x, double y, double ax, double ay, double bx, double by, double half)
{
    const double dx = bx - ax;
    const double dy = by - ay;
    const double t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return std::hypot(x - (ax + t * dx), y - (ay + t * dy)) <= half;
}

// A size x size picture of transparent black (a new picture's bytes are
// zero) to draw an item on; empty, logged, for a size out of range.
ImageBuffer blankItemPicture(const char* what, int32_t size)
{
    ImageBuffer image;
    if (size < ITEM_PICTURE_MIN_SIZE || size > ITEM_PICTURE_MAX_SIZE) {
        logger().error("Can't draw the %s picture of %i pixels: its side must be %i to %i", what, size,
            ITEM_PICTURE_MIN_SIZE, ITEM_PICTURE_MAX_SIZE);
        return image;
    }
    if (!image.allocate(size, size, true))
        image.release();
    return image;
}

} // namespace

ImageBuffer oilCanPicture(int32_t size)
{
    ImageBuffer image = blankItemPicture("oil can", size);
    if (image.empty())
        return image;
    // Back to front: the spout, the handle, the neck, then the body over
    // their feet.
    drawItemShape(image, OIL_CAN_METAL,
        [](double x, double y) { return nearSegment(x, y, 0.62, 0.48, 0.92, 0.14, 0.045); });
    drawItemShape(image, 0xFF303036, [](double x, double y) {
        return inBox(x, y, 0.22, 0.2, 0.3, 0.42) || inBox(x, y, 0.22, 0.2, 0.52, 0.27);
    });
    drawItemShape(image, OIL_CAN_METAL, [](double x, double y) { return inBox(x, y, 0.36, 0.28, 0.52, 0.42); });
    drawItemShape(image, OIL_CAN_BODY, [](double x, double y) { return inBox(x, y, 0.14, 0.4, 0.72, 0.94); });
    return image;
}

ImageBuffer bagPicture(int32_t size)
{
    ImageBuffer image = blankItemPicture("bag", size);
    if (image.empty())
        return image;
    // The sack's belly, its gathered neck above and the tie round it.
    drawItemShape(image, BAG_CLOTH, [](double x, double y) {
        const double dx = (x - 0.5) / 0.4;
        const double dy = (y - 0.62) / 0.33;
        const bool belly = dx * dx + dy * dy <= 1.0;
        const bool neck = inBox(x, y, 0.38, 0.12, 0.62, 0.34);
        return belly || neck;
    });
    drawItemShape(image, BAG_TIE, [](double x, double y) { return inBox(x, y, 0.34, 0.26, 0.66, 0.34); });
    return image;
}

ImageBuffer itemPicture(const std::string& kind, int32_t size)
{
    if (kind == "oil_can")
        return oilCanPicture(size);
    if (kind == "bag")
        return bagPicture(size);
    logger().error("Can't draw an item picture of the kind [%s]: oil_can or bag", kind.c_str());
    return {};
}

} // namespace kv
