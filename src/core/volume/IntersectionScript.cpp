/*
 * Registers the rectangle class, then the helper class whose properties use it, and last the
 * global instance of the helper. Scripts fill the two rectangles of that one shared helper and
 * then call its test, so whatever an earlier script left in them stays until it is overwritten.
 */
#include "core/volume/IntersectionScript.h"

#include "core/script/bind/ClassBuilder.h"
#include "core/script/bind/Module.h"
#include "core/volume/IntersectionHelper.h"

namespace kv {

void registerIntersectionScript(lua_State* L, IntersectionHelper& global, const IntersectionData2DMembers& moreMembers)
{
    bind::ClassBuilder<IntersectionHelperData2D> rectangle(L, "IntersectionHelperData2D");
    // An empty std::function throws when called, hence the check. The extra members go in before
    // the built-in ones.
    if (moreMembers)
        moreMembers(rectangle);
    rectangle.constructor<>("A rectangle at 0, 0 of no size.")
        .field("x", &IntersectionHelperData2D::x, "Its top-left corner's x, in the 2D items' units.")
        .field("y", &IntersectionHelperData2D::y, "Its top-left corner's y, in the 2D items' units.")
        .field("width", &IntersectionHelperData2D::width, "Its width.")
        .field("height", &IntersectionHelperData2D::height, "Its height.")
        .field("angle", &IntersectionHelperData2D::angle, "Its turn about its centre, in degrees.")
        .classof("IntersectionHelperData2D");
    // The getters return references, so setting box1.x from a script changes the helper's own
    // rectangle. The setters copy, so later changes to the assigned rectangle do not reach the
    // helper.
    bind::ClassBuilder<IntersectionHelper>(L, "IntersectionHelper")
        .property(
            "box1", [](IntersectionHelper& self) -> IntersectionHelperData2D& { return self.box1; },
            [](IntersectionHelper& self, const IntersectionHelperData2D& value) { self.box1 = value; },
            "The first rectangle; assigning copies one in.")
        .property(
            "box2", [](IntersectionHelper& self) -> IntersectionHelperData2D& { return self.box2; },
            [](IntersectionHelper& self, const IntersectionHelperData2D& value) { self.box2 = value; },
            "The second rectangle; assigning copies one in.")
        .method("testBox2Box", &IntersectionHelper::testBox2Box,
            "Whether box1 and box2 touch, each taken as reaching its full width and height from its centre "
            "(twice its size).")
        .classof("IntersectionHelper");
    bind::Module(L).global("intersect", global, "Tests two turned rectangles of 2D items against each other.");
}

} // namespace kv
