#include "ui/StillFrameScript.h"

#include "core/script/bind/ClassBuilder.h"
#include "core/script/bind/Module.h"
#include "ui/StillFrameCore.h"
#include "ui/StillFrameData.h"

#include <string>

namespace kv {
namespace {

using Item = StillFrameScriptDataItem;

// Items die while scripts still hold them: scripts hold handles, and a
// deleted item's handle is a script error rather than a dangling pointer.
void* resolveItem(void* context, uint64_t handle)
{
    StillFrameData* data = static_cast<StillFrameCore*>(context)->data();
    return data ? data->byHandle(handle) : nullptr;
}

uint64_t itemHandle(void*, void* object)
{
    return static_cast<Item*>(object)->handle();
}

void registerImage(lua_State* L, StillFrameCore& core)
{
    const auto wrapProperty = [](StillFrameImageSource Item::*source, uint32_t bit) {
        return std::pair {[source, bit](const Item& item) { return item.wrap(item.*source, bit); },
            [source, bit](Item& item, bool on) { item.setWrap(item.*source, bit, on); }};
    };
    const auto [imageU, setImageU] = wrapProperty(&Item::image, StillFrameImageSource::WRAP_U);
    const auto [imageV, setImageV] = wrapProperty(&Item::image, StillFrameImageSource::WRAP_V);
    const auto [maskU, setMaskU] = wrapProperty(&Item::mask, StillFrameImageSource::WRAP_U);
    const auto [maskV, setMaskV] = wrapProperty(&Item::mask, StillFrameImageSource::WRAP_V);

    bind::ClassBuilder<Item>(L, "Image")
        .handles({&core, &resolveItem, &itemHandle})
        .classof("Image")
        .field("x", &Item::x, "Its left edge on the 1024 x 768 virtual screen.")
        .field("y", &Item::y, "Its top edge, 0 at the top of the screen.")
        .field("width", &Item::width, "Its width (64 at first).")
        .field("height", &Item::height, "Its height (64 at first).")
        .field("angle", &Item::angle, "Its turn in degrees about its centre moved by rx and ry.")
        .field("rx", &Item::rx, "How far right of its centre it turns.")
        .field("ry", &Item::ry, "How far below its centre it turns.")
        .field("order", &Item::order, "Items are drawn in ascending order, so a higher one lies above (0 at first).")
        .field("power", &Item::power, "How much of the post effect shows: 0 none (at first), 1 all.")
        .property("visible", &Item::visible, &Item::setVisible, "Whether it is drawn (true at first).")
        .property("color", [](const Item& item) { return item.colour; },
            [](Item& item, const ARGBColor& colour) { item.colour = colour; },
            "Its tint, doubled when drawn (0.5, 0.5, 0.5, 1 at first shows the picture as it is); reading gives a "
            "copy, assign a Color to change it.")
        .property("wrap_imageU", imageU, setImageU,
            "Whether the image repeats across where the item's frame goes past it, instead of stretching its edge.")
        .property("wrap_imageV", imageV, setImageV, "The same, down.")
        .property("wrap_maskU", maskU, setMaskU, "Whether the mask repeats across.")
        .property("wrap_maskV", maskV, setMaskV, "Whether the mask repeats down.")
        .method("getName", [](const Item& item) { return item.name(); }, "Its name, lower case.")
        .method("set", [](Item& item, const char* name) { return item.loadImage(name); },
            "Shows the texture of that name (a packed DDS, JPEG with PNG alpha, movie, an imported loose picture "
            "or a render target); false, logged, when there is none.")
        .method("setMask", [](Item& item, const char* name) { return item.loadMask(name); },
            "Multiplies the image by the alpha of the texture of that name; false, logged, when there is none.")
        .method("setEffect", [](Item& item, const char* name) { return item.setPostEffect(name); },
            "Draws it through a post effect, \"none\", \"bw\" (black and white) or \"sepia\", as much as power "
            "says; false, logged, for another name.")
        .note("The 2D layer is a first subset: placement, order, visibility, colour, image, mask and the post "
              "effect (`setEffect` \"none\", \"bw\" or \"sepia\", shown by `power` from 0 to 1). `color` "
              "reads a copy of the item's colour; assign a Color to change it (`item.color = c`).");
}

void registerStillFrame(lua_State* L, StillFrameCore& core)
{
    bind::ClassBuilder<StillFrameCore>(L, "StillFrame")
        .classof("StillFrame")
        .method("create",
            [](StillFrameCore& self, const char* name) -> Item* {
                return self.data() ? self.data()->create(name) : nullptr;
            },
            "A new item of that name (lower-cased, at most 127 characters; \"$auto\" makes one up); nil, logged, "
            "when the name is empty or taken.")
        .method("get",
            [](StillFrameCore& self, const char* name) -> Item* {
                return self.data() ? self.data()->get(name) : nullptr;
            },
            "The item of that name in any case; nil, logged, when there is none.")
        .method("test",
            [](StillFrameCore& self, const char* name) {
                return self.data() && self.data()->find(std::string(name).substr(0, Item::NAME_LIMIT).c_str());
            },
            "Whether an item of that name exists.")
        .method("delete",
            [](StillFrameCore& self, Item* item) {
                if (self.data())
                    self.data()->del(item);
            },
            "Deletes the item; using it afterwards is a script error.")
        .method("delete",
            [](StillFrameCore& self, const char* name) {
                if (self.data())
                    self.data()->deleteByName(name);
            },
            "Deletes the item of that name.")
        .method("count", [](StillFrameCore& self) { return self.data() ? self.data()->count() : 0; },
            "The number of items.");
    bind::Module(L).global("stillframe", core, "The 2D layer: the items drawn over the scene.");
    if (core.data())
        bind::Module(L).global("window", core.data()->root(), "The whole 1024 x 768 virtual screen, as an item.");
}

} // namespace

void registerStillFrameScript(lua_State* L, StillFrameCore& core)
{
    registerImage(L, core);
    registerStillFrame(L, core);
}

} // namespace kv
