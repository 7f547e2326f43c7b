/*
 * Gives scripts an item's own tint and shadow colours through handles instead of bare pointers.
 * colourHandle turns a colour's address into its item's handle and a bit for which colour it is;
 * resolveColour goes the other way and looks the item up anew each time, so a deleted item gives
 * null. Both reach the items through the core's data, so nothing resolves before initialize or
 * after release.
 */
#include "ui/StillFrameColourScript.h"

#include "core/script/bind/ClassBuilder.h"
#include "ui/StillFrameCore.h"
#include "ui/StillFrameData.h"

namespace kv {
namespace {

// A colour's handle is its item's, doubled, plus one for the shadow's.
void* resolveColour(void* context, uint64_t handle)
{
    StillFrameData* data = static_cast<StillFrameCore*>(context)->data();
    // For item handle 21 the tint is 42 and the shadow 43: the shift gives 21 back for either, and
    // the low bit picks the colour.
    StillFrameScriptDataItem* item = data ? data->byHandle(handle >> 1) : nullptr;
    if (!item)
        return nullptr;
    return (handle & 1) != 0 ? &item->shadowColour : &item->colour;
}

// Finds the owner by address, so a copied colour belongs to no item and gives 0.
uint64_t colourHandle(void* context, void* object)
{
    StillFrameData* data = static_cast<StillFrameCore*>(context)->data();
    if (!data)
        return 0;
    const auto owns = [object](const StillFrameScriptDataItem& item) {
        return object == &item.colour || object == &item.shadowColour;
    };
    // The root is held apart from the item list, so it is tested before the walk.
    const StillFrameScriptDataItem* owner = owns(data->root()) ? &data->root() : nullptr;
    for (int32_t i = 0; !owner && i < data->count(); ++i)
        if (owns(*data->at(i)))
            owner = data->at(i);
    if (!owner)
        return 0;
    return owner->handle() << 1 | (object == &owner->shadowColour ? 1 : 0);
}

} // namespace

void registerStillFrameColour(lua_State* L, StillFrameCore& core)
{
    using Colour = StillFrameColour;
    // The core's address is the context that both handle functions cast back to StillFrameCore, so
    // it must be passed as exactly that type.
    bind::ClassBuilder<Colour>(L, "ImageColor")
        .handles({&core, &resolveColour, &colourHandle})
        .classof("Color")
        .field("r", &Colour::r, "Red, 0 to 1; drawn doubled, so 0.5 is as the picture is.")
        .field("g", &Colour::g, "Green, 0 to 1; drawn doubled, so 0.5 is as the picture is.")
        .field("b", &Colour::b, "Blue, 0 to 1; drawn doubled, so 0.5 is as the picture is.")
        .field("a", &Colour::a, "Alpha, 0 (transparent) to 1 (opaque); not doubled.")
        .method("set", [](Colour& self, float r, float g, float b) { self.set(r, g, b); },
            "(red, green, blue): sets the three as given; alpha stays.")
        .method("setHex", [](Colour& self, const char* text) { return self.setRGBText(text); },
            "Sets the colour from \"RRGGBB\" (alpha 1) or \"AARRGGBB\", after an optional \"#\", with red, green and "
            "blue halved so it is drawn as written; false for another text.")
        .method("setInt", [](Colour& self, int32_t argb) { return self.setInt(argb); },
            "Sets the colour from a packed 0xAARRGGBB number, red, green and blue halved as by setHex; true.")
        .note("An item's `color` or `shadow_color`: the item's own colour, so `item.color.r = 1` changes the item. "
              "It belongs to the item: using it after the item was deleted is a script error. Its class answers "
              "\"Color\".");
}

} // namespace kv
