/*
 * Exposes colours to Lua with two scales side by side. The setHex and setInt methods halve red,
 * green and blue, while set stores what it is given, without limits. The same white is therefore
 * setHex("FFFFFF") or set(0.5, 0.5, 0.5) with alpha 1, and mixing the two scales changes the
 * brightness by a factor of two.
 */
#include "core/util/ColorScript.h"

#include "core/script/bind/ClassBuilder.h"
#include "core/util/ARGBColor.h"

namespace kv {

void registerColorScript(lua_State* L)
{
    bind::ClassBuilder<ARGBColor>(L, "Color")
        .constructor<>("A colour of 0, 0, 0, 0: black and transparent.")
        .field("r", &ARGBColor::r, "Red, 0 to 1; drawn doubled, so 0.5 is as the picture is.")
        .field("g", &ARGBColor::g, "Green, 0 to 1; drawn doubled, so 0.5 is as the picture is.")
        .field("b", &ARGBColor::b, "Blue, 0 to 1; drawn doubled, so 0.5 is as the picture is.")
        .field("a", &ARGBColor::a, "Alpha, 0 (transparent) to 1 (opaque); not doubled.")
        .method("set", &ARGBColor::set, "(red, green, blue): sets the three as given; alpha stays.")
        .method("setHex", &ARGBColor::setRGBText,
            "Sets the colour from \"RRGGBB\" (alpha 1) or \"AARRGGBB\", after an optional \"#\", with red, "
            "green and blue halved so it is drawn as written; false for another text.")
        .method("setInt", &ARGBColor::setInt,
            "Sets the colour from a packed 0xAARRGGBB number, red, green and blue halved as by setHex; true.")
        .classof("Color");
}

} // namespace kv
