// The scroll methods of "Image": the knobs that scroll the items attached
// to an item.
#include "core/script/bind/ClassBuilder.h"
#include "ui/StillFrameCore.h"
#include "ui/StillFrameData.h"
#include "ui/StillFrameScript.h"

namespace kv {

// The builder keeps these lambdas, and setupScroll holds core by reference, so core must live as
// long as scripts can call it. The other methods only read the item's own scroll state.
void addImageScrollMethods(bind::ClassBuilder<StillFrameScriptDataItem>& image, StillFrameCore& core)
{
    using Owner = StillFrameScriptDataItem;
    // The getters hand out the slot pointers themselves, so a deleted knob has to leave its slots
    // through forget before a script asks again.
    image
        .method("setupScroll",
            [&core](Owner& item, const char* x, const char* y, const char* xy) {
                // Without a layer there is nothing to look names up in: the call gives false
                // before the dereference, and the present knobs stay.
                return core.data() && item.scroll.setup(*core.data(), item, x, y, xy);
            },
            "Names the knobs (items) that scroll what is attached to it: across, down and both ways; \"\" for "
            "none. False, logged, when a name finds no item or a knob already scrolls an item (itself included: "
            "clear the knobs with empty names before naming them again).")
        .method("getScrollX", [](const Owner& item) { return item.scroll.x; }, "Its knob across, or nil.")
        .method("getScrollY", [](const Owner& item) { return item.scroll.y; }, "Its knob down, or nil.")
        .method("getScrollXY", [](const Owner& item) { return item.scroll.xy; }, "Its two-way knob, or nil.")
        .method("wrapScrollX", [](const Owner& item, float value) { return item.scroll.wrapX(value); },
            "The value as a share of how far its content overflows it across (a scroll step); 0 while nothing "
            "overflows.")
        .method("wrapScrollY", [](const Owner& item, float value) { return item.scroll.wrapY(value); },
            "The same, down.");
}

} // namespace kv
