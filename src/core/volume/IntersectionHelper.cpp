/*
 * Tests two rotated 2D rectangles for overlap by turning each into a box and running the box test.
 */
#include "core/volume/IntersectionHelper.h"

#include "core/volume/IntersectionOBBox.h"

#include <numbers>

namespace kv {
namespace {

IntersectionOBBox boxOf(const IntersectionHelperData2D& rect)
{
    PoseMatrix pose;
    pose.rotation = PoseMatrix::fromAxisAngle(rect.angle * std::numbers::pi_v<float> / 180.0f, {0.0f, 0.0f, 1.0f});
    // The rectangle turns about its centre, not about x and y: x 10 with width 4 puts the centre
    // at 12.
    pose.origin = {rect.x + rect.width * 0.5f, rect.y + rect.height * 0.5f, 0.0f};
    IntersectionOBBox box;
    box.setPoseScaled(pose, {rect.width, rect.height, 1.0f});
    return box;
}

} // namespace

bool IntersectionHelper::testBox2Box() const
{
    return boxOf(box1).intersects(boxOf(box2));
}

} // namespace kv
