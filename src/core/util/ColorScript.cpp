#include "core/util/ColorScript.h"

#include "core/script/bind/ClassBuilder.h"
#include "core/util/ARGBColor.h"

namespace kv {

void registerColorScript(lua_State* L)
{
    bind::ClassBuilder<ARGBColor>(L, "Color")
        .constructor<>()
        .field("r", &ARGBColor::r)
        .field("g", &ARGBColor::g)
        .field("b", &ARGBColor::b)
        .field("a", &ARGBColor::a)
        .method("set", &ARGBColor::set)
        .method("setHex", &ARGBColor::setRGBText)
        .method("setInt", &ARGBColor::setInt)
        .classof("Color");
}

} // namespace kv
