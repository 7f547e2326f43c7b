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
        .field("x", &Item::x)
        .field("y", &Item::y)
        .field("width", &Item::width)
        .field("height", &Item::height)
        .field("angle", &Item::angle)
        .field("rx", &Item::rx)
        .field("ry", &Item::ry)
        .field("order", &Item::order)
        .field("power", &Item::power)
        .property("visible", &Item::visible, &Item::setVisible)
        .property("color", [](const Item& item) { return item.colour; },
            [](Item& item, const ARGBColor& colour) { item.colour = colour; })
        .property("wrap_imageU", imageU, setImageU)
        .property("wrap_imageV", imageV, setImageV)
        .property("wrap_maskU", maskU, setMaskU)
        .property("wrap_maskV", maskV, setMaskV)
        .method("getName", [](const Item& item) { return item.name(); })
        .method("set", [](Item& item, const char* name) { return item.loadImage(name); })
        .method("setMask", [](Item& item, const char* name) { return item.loadMask(name); })
        .method("setEffect", [](Item& item, const char* name) { return item.setPostEffect(name); })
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
            })
        .method("get",
            [](StillFrameCore& self, const char* name) -> Item* {
                return self.data() ? self.data()->get(name) : nullptr;
            })
        .method("test",
            [](StillFrameCore& self, const char* name) {
                return self.data() && self.data()->find(std::string(name).substr(0, Item::NAME_LIMIT).c_str());
            })
        .method("delete",
            [](StillFrameCore& self, Item* item) {
                if (self.data())
                    self.data()->del(item);
            })
        .method("delete",
            [](StillFrameCore& self, const char* name) {
                if (self.data())
                    self.data()->deleteByName(name);
            })
        .method("count", [](StillFrameCore& self) { return self.data() ? self.data()->count() : 0; });
    bind::Module(L).global("stillframe", core);
    if (core.data())
        bind::Module(L).global("window", core.data()->root());
}

} // namespace

void registerStillFrameScript(lua_State* L, StillFrameCore& core)
{
    registerImage(L, core);
    registerStillFrame(L, core);
}

} // namespace kv
