#include "core/volume/IntersectionScript.h"

#include "core/script/bind/ClassBuilder.h"
#include "core/script/bind/Module.h"
#include "core/volume/IntersectionHelper.h"

namespace kv {

void registerIntersectionScript(lua_State* L, IntersectionHelper& global)
{
    bind::ClassBuilder<IntersectionHelperData2D>(L, "IntersectionHelperData2D")
        .constructor<>()
        .field("x", &IntersectionHelperData2D::x)
        .field("y", &IntersectionHelperData2D::y)
        .field("width", &IntersectionHelperData2D::width)
        .field("height", &IntersectionHelperData2D::height)
        .field("angle", &IntersectionHelperData2D::angle)
        .classof("IntersectionHelperData2D");
    bind::ClassBuilder<IntersectionHelper>(L, "IntersectionHelper")
        .property(
            "box1", [](IntersectionHelper& self) -> IntersectionHelperData2D& { return self.box1; },
            [](IntersectionHelper& self, const IntersectionHelperData2D& value) { self.box1 = value; })
        .property(
            "box2", [](IntersectionHelper& self) -> IntersectionHelperData2D& { return self.box2; },
            [](IntersectionHelper& self, const IntersectionHelperData2D& value) { self.box2 = value; })
        .method("testBox2Box", &IntersectionHelper::testBox2Box)
        .classof("IntersectionHelper");
    bind::Module(L).global("intersect", global);
}

} // namespace kv
