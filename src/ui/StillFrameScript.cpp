/*
 * Binds the 2D layer to Lua: its items, their picture and mask frames and the layer itself become
 * script classes, with two globals to start from. Scripts hold numbers for items and frames, and
 * the resolve functions turn each number back into an object through the layer data that the core
 * has at that moment. That data may be absent, and the layer calls then answer nil, false or 0, or
 * do nothing. The members are mostly small lambdas that read or write an item's state, or hand the
 * call on to the item, its effects, its events or the layer.
 */
#include "ui/StillFrameScript.h"

#include "core/log/Logger.h"
#include "core/script/bind/ClassBuilder.h"
#include "core/script/bind/Module.h"
#include "core/volume/IntersectionHelperData2D.h"
#include "render/resource/texture/TextureRef.h"
#include "ui/StillFrameColourScript.h"
#include "ui/StillFrameCore.h"
#include "ui/StillFrameData.h"
#include "ui/StillFrameScriptText.h"

#include <algorithm>
#include <string>

namespace kv {
namespace {

using Item = StillFrameScriptDataItem;

// Items die while scripts still hold them: scripts hold handles, and a
// deleted item's handle is a script error rather than a dangling pointer.
void* resolveItem(void* context, uint64_t handle)
{
    // The layer data is asked for on each lookup and not remembered, because the core can be
    // without it. A null result covers both cases, no layer and no item with this handle, and it
    // is what marks a handle as dead.
    StillFrameData* data = static_cast<StillFrameCore*>(context)->data();
    return data ? data->byHandle(handle) : nullptr;
}

// The reverse of resolveItem. The number is read from the object itself, so the item must still be
// alive when this is called; the context is not needed.
uint64_t itemHandle(void*, void* object)
{
    return static_cast<Item*>(object)->handle();
}

// A frame's handle is its item's, doubled, plus one for the mask.
void* resolveFrame(void* context, uint64_t handle)
{
    // Undoes the packing of frameHandle. An item with handle 5 has 10 for its picture and 11 for
    // its mask: 11 shifted right by one is 5 again, and the low bit 1 selects the mask.
    StillFrameData* data = static_cast<StillFrameCore*>(context)->data();
    Item* item = data ? data->byHandle(handle >> 1) : nullptr;
    // A frame lives inside its item, so it goes when the item goes, and a frame handle kept by a
    // script stops resolving at the same moment as the item's own.
    if (!item)
        return nullptr;
    return (handle & 1) != 0 ? &item->mask : &item->image;
}

// Finds the owner of a frame by comparing addresses with the picture and mask of each item in
// turn, then packs the number that resolveFrame takes apart. The cost grows with the number of
// items in the layer.
uint64_t frameHandle(void* context, void* object)
{
    StillFrameData* data = static_cast<StillFrameCore*>(context)->data();
    // The test of data belongs to the loop condition, so without a layer the loop body never runs
    // and the check after it answers.
    for (int32_t i = 0; data && i < data->count(); ++i) {
        Item* item = data->at(i);
        // Both members are compared because either may be the frame asked about; which one matched
        // then decides the low bit.
        if (object == &item->image || object == &item->mask)
            return item->handle() << 1 | (object == &item->mask ? 1 : 0);
    }
    // 0 can stand for no frame: item handles count up from 1, so the lowest packed number is 2.
    if (!data)
        return 0;
    // The root is tried last and without a comparison of its picture: an address that matched no
    // listed item is taken to be one of the root's two frames. Callers must therefore pass only
    // frames of items in this layer.
    Item& root = data->root();
    // The shift binds tighter than the bitwise or, which leaves the low bit free for the mask
    // mark. A root with handle 1 would give 2 for its picture and 3 for its mask.
    return root.handle() << 1 | (object == &root.mask ? 1 : 0);
}

// Binds the frame's numbers straight to the members of StillFrameImageSource. No setter stands
// between, so a script's value is stored as given, and the ranges in the help texts are not
// enforced here.
void registerFrame(lua_State* L, StillFrameCore& core)
{
    using Frame = StillFrameImageSource;
    // The address of the core becomes the context of both handle functions, so the core has to
    // outlive any script use of a frame.
    bind::ClassBuilder<Frame>(L, "Frame")
        .handles({&core, &resolveFrame, &frameHandle})
        .classof("Frame")
        .field("x", &Frame::x, "Where the shown part of the picture starts across, 0 to 1.")
        .field("y", &Frame::y, "Where the shown part of the picture starts down, 0 to 1.")
        .field("dx", &Frame::dx, "How much of the picture's width shows (1 at first).")
        .field("dy", &Frame::dy, "How much of the picture's height shows (1 at first).")
        .field("sx", &Frame::sx, "How fast x moves, a second; the picture scrolls and wraps.")
        .field("sy", &Frame::sy, "How fast y moves, a second.")
        .field("sdx", &Frame::sdx, "How fast dx grows, a second.")
        .field("sdy", &Frame::sdy, "How fast dy grows, a second.")
        .note("An item's `frame` (its picture) or `mask_frame`; it belongs to the item, so using it after the "
              "item was deleted is a script error.");
}

// Some setters here change the value they are given. Scroll positions are clamped to 0 to 1 and
// stored negated: 0.25 is kept as -0.25 and read back as 0.25, while 1.5 is kept as -1 and read
// back as 1. Blur is clamped to 0 to 64 and cut to a whole number, so 2.7 becomes 2 and 80 becomes
// 64. The physics properties accept a value and drop it. Lambdas that need the layer capture the
// core by reference, so it must live as long as scripts can call them.
void registerImage(lua_State* L, StillFrameCore& core)
{
    // Makes the getter and setter for one wrap bit of one source, so that the four wrap properties
    // share their code. The member pointer says picture or mask and the bit says across or down.
    // Both are captured by value, because the lambdas live on in the binding after this function
    // has returned.
    const auto wrapProperty = [](StillFrameImageSource Item::*source, uint32_t bit) {
        // The pair's order matters: the getter comes first and the setter second, and the bindings
        // below unpack them by position.
        return std::pair {[source, bit](const Item& item) { return item.wrap(item.*source, bit); },
            [source, bit](Item& item, bool on) { item.setWrap(item.*source, bit, on); }};
    };
    // WRAP_U is the direction across and WRAP_V the direction down, matching the help texts of the
    // properties that use these names further on.
    const auto [imageU, setImageU] = wrapProperty(&Item::image, StillFrameImageSource::WRAP_U);
    const auto [imageV, setImageV] = wrapProperty(&Item::image, StillFrameImageSource::WRAP_V);
    // The mask has flags of its own, so its wrapping is independent of the picture's although both
    // belong to one item.
    const auto [maskU, setMaskU] = wrapProperty(&Item::mask, StillFrameImageSource::WRAP_U);
    const auto [maskV, setMaskV] = wrapProperty(&Item::mask, StillFrameImageSource::WRAP_V);

    // The builder is a named variable and not a temporary, because the text members are added to
    // the same class at the end of this function.
    bind::ClassBuilder<Item> image(L, "Image");
    // With handles set, Lua never keeps an item's address: itemHandle gives the number when an
    // item goes out to a script, and resolveItem looks it up when the script uses it.
    image.handles({&core, &resolveItem, &itemHandle})
        .classof("Image")
        .constant("None", STILLFRAME_EFFECT_NONE, "Effect: stops every effect.")
        .constant("Show", STILLFRAME_EFFECT_SHOW, "Effect: fades it in from its present alpha.")
        .constant("Hide", STILLFRAME_EFFECT_HIDE, "Effect: fades it out, then hides it.")
        .constant("Move", STILLFRAME_EFFECT_MOVE, "Effect: moves it to mx, my.")
        .constant("Trace", STILLFRAME_EFFECT_TRACE, "Effect: follows the pointer, never ending.")
        .constant("Size", STILLFRAME_EFFECT_SIZE, "Effect: resizes it to sx, sy.")
        .constant("Rotate", STILLFRAME_EFFECT_ROTATE, "Effect: turns it to av.")
        .constant("Animate", STILLFRAME_EFFECT_ANIMATE, "Effect: steps through anim_frames cells at anim_speed.")
        .constant("TextureAnimate", STILLFRAME_EFFECT_TEXTURE_ANIMATE,
            "Effect: runs through an animated texture's frames at texture_frame_fps.")
        .constant("ShowPostProcess", STILLFRAME_EFFECT_SHOW_POST_PROCESS, "Effect: fades its post effect in.")
        .constant("HidePostProcess", STILLFRAME_EFFECT_HIDE_POST_PROCESS, "Effect: fades its post effect out.")
        .constant("ScrollMove", STILLFRAME_EFFECT_SCROLL_MOVE, "Effect: scrolls it to mScrollX, mScrollY.")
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
        .property("color", [](Item& item) { return &item.colour; },
            [](Item& item, const StillFrameColourArgument& colour) { item.colour = colour.value; },
            "Its tint, doubled when drawn (0.5, 0.5, 0.5, 1 at first shows the picture as it is): the item's own "
            "colour, so `item.color.r = 1` changes it; assigning a Color (or another item's colour) copies it.")
        .property("wrap_imageU", imageU, setImageU,
            "Whether the image repeats across where the item's frame goes past it, instead of stretching its edge.")
        .property("wrap_imageV", imageV, setImageV, "The same, down.")
        .property("wrap_maskU", maskU, setMaskU, "Whether the mask repeats across.")
        .property("wrap_maskV", maskV, setMaskV, "Whether the mask repeats down.")
        .property("frame", [](Item& item) { return &item.image; }, "The part of its picture it shows, as a Frame.")
        .property("mask_frame", [](Item& item) { return &item.mask; }, "The part of its mask it uses, as a Frame.")
        .field("tag", &Item::tag, "A free whole number for scripts (0 at first).")
        .field("state", &Item::state, "A free whole number for scripts (0 at first).")
        .field("number", &Item::number, "A free number for scripts (0 at first).")
        .field("word", &Item::word, "A free text for scripts (empty at first).")
        .field("shadow_dx", &Item::shadowDx, "How far right of the item its shadow lies (1 at first).")
        .field("shadow_dy", &Item::shadowDy, "How far below the item its shadow lies (1 at first).")
        .field("shadow_dw", &Item::shadowDw, "How much wider than the item its shadow is (0 at first).")
        .field("shadow_dh", &Item::shadowDh, "How much taller than the item its shadow is (0 at first).")
        .property("shadow_color", [](Item& item) { return &item.shadowColour; },
            [](Item& item, const StillFrameColourArgument& colour) { item.shadowColour = colour.value; },
            "The shadow's colour, the item's own as `color` is; alpha 0 (at first) draws no shadow.")
        .property("alpha_test", [](const Item& item) { return (item.flags & Item::FLAG_ALPHA_TEST) != 0; },
            [](Item& item, bool on) {
                // Only the one bit changes. The same word also holds the visible and in-handler
                // marks, which a plain assignment would wipe out.
                item.flags = on ? item.flags | Item::FLAG_ALPHA_TEST : item.flags & ~Item::FLAG_ALPHA_TEST;
            },
            "Whether the pointer must also be over an opaque part of the picture to be over the item.")
        .property("ax", [](const Item& item) { return item.link.ax; }, [](Item& item, float v) { item.link.ax = v; },
            "How far right of what it is attached to it lies.")
        .property("ay", [](const Item& item) { return item.link.ay; }, [](Item& item, float v) { item.link.ay = v; },
            "How far below what it is attached to it lies.")
        .property("attached", [](const Item& item) { return item.attachedToPointer(); },
            "Whether it follows the pointer (read only).")
        .property("anim_frames", [](const Item& item) { return item.image.animFrames; },
            [](Item& item, int32_t v) { item.image.animFrames = v; },
            "How many cells side by side its picture holds; above 1 it shows one cell at a time.")
        .property("anim_speed", [](const Item& item) { return item.image.animSpeed; },
            [](Item& item, int32_t v) { item.image.animSpeed = v; }, "Cells a second of the Animate effect.")
        .property("texture_frame_fps", [](const Item& item) { return item.image.textureFrameFps; },
            [](Item& item, float v) { item.image.textureFrameFps = v; },
            "Frames a second through an animated texture; 0 keeps its frame.")
        .property("texture_frame_pos", [](const Item& item) { return item.image.textureFramePos; },
            [](Item& item, float v) { item.image.textureFramePos = v; },
            "Where it stands in an animated texture, 0 to 1.")
        .property("texture_frame_loop", [](const Item& item) { return item.image.textureFrameLoop; },
            [](Item& item, bool v) { item.image.textureFrameLoop = v; }, "Whether an animated texture starts over.")
        .property("physics_dynamic", [](const Item&) { return false; }, [](Item&, bool) {},
            "Always false: items have no physics.")
        .property("physics_gravity", [](const Item&) { return false; }, [](Item&, bool) {}, "Always false.")
        .property("physics_trigger", [](const Item&) { return false; }, [](Item&, bool) {}, "Always false.")
        .property("physics_enable", [](const Item&) { return false; }, [](Item&, bool) {}, "Always false.")
        .method("setEvent",
            [](Item& item, int32_t event, const char* handler) {
                // The result goes back to the script unchanged, so a refused second name shows as
                // false. The type name and the item's name are passed along with the handler.
                return item.events.set(event, handler, Item::TYPE_NAME, item.name().c_str());
            },
            "Names the global function that handles an event (0 onMouseOver .. 23); once only: a second name is "
            "refused (false, logged) and the first stays.")
        .method("getEvent", [](const Item& item, int32_t event) { return std::string(item.events.get(event)); },
            "The name of the function handling an event, \"\" for none.")
        .method("call_event",
            [&core](Item& item, int32_t event) {
                // Valid events run from 0 to S_EVENT_COUNT - 1, so S_EVENT_COUNT itself is already
                // refused. The check comes before the layer is asked for, so a bad number is
                // reported even when there is no layer.
                if (event < 0 || event >= S_EVENT_COUNT) {
                    // The item's name is put in the message because the same script function often
                    // serves many items.
                    logger().scriptError("[%s]:call_event(%d): Invalid event", item.name().c_str(), event);
                    return false;
                }
                // The handler runs inside this call, before the script gets its answer.
                if (core.data())
                    core.data()->sendItemEvent(&item, event);
                // True says that the event number was valid, not that a handler ran: it is also
                // the answer without a layer.
                return true;
            },
            "Raises an event on it now, as the pointer would: its handler runs with it.")
        .method("deattach", [](Item& item) { item.clearAttachment(); },
            "Detaches it from what it was attached to.")
        .method("getAttachedImage", [](const Item& item) { return item.link.parent; },
            "The item it is attached to, or nil.")
        .method("childsCount",
            [&core](const Item& item) {
                // Links point only from child to parent, so the children are counted by going
                // through all the items of the layer. A script that needs the number often does
                // better to keep it.
                int32_t count = 0;
                // The layer is tested again on each round as part of the condition; without one
                // the count stays 0. Only direct children count: if C hangs on B and B on A, then
                // A has one.
                for (int32_t i = 0; core.data() && i < core.data()->count(); ++i)
                    count += core.data()->at(i)->link.parent == &item ? 1 : 0;
                return count;
            },
            "How many items are attached to it.")
        .method("childsObject",
            [&core](const Item& item, int32_t n) -> Item* {
                // The number is passed on as the script gave it, counting from 1. Without a layer
                // the answer is nil with no message from here.
                return core.data() ? core.data()->childObject(&item, n) : nullptr;
            },
            "The n-th item (from 1) attached to it; nil, logged, when there is none.")
        .method("getName", [](const Item& item) { return item.name(); }, "Its name, lower case.")
        .method("set", [](Item& item, const char* name) { return item.loadImage(name); },
            "Shows the texture of that name (a packed DDS, JPEG with PNG alpha, movie, an imported loose picture "
            "or a render target); false, logged, when there is none.")
        .method("setIndex", [](Item& item, const char* name, int32_t variant) { return item.loadVariant(name, variant); },
            "As set, with a texture variant: the file named with \"-m\" and the two-digit number when there is one, "
            "else the plain name.")
        .method("setAnim", [](Item& item, const char* name) { return item.loadAnimation(name); },
            "Shows the animated texture of that name (its numbered frames); texture_frame_fps and "
            "texture_frame_pos step through them.")
        .method("setVideo", [](Item& item, const char* name) { return item.loadVideo(name); },
            "Plays the movie of that name on it; false, logged, when it cannot play.")
        .method("stopVideo",
            [](Item& item) {
                // Only the picture is let go; the mask and the rest of the item's state stay as
                // they are.
                item.image.releaseTexture();
                // Also true when there was no picture to let go, so the result tells a script
                // nothing about what was playing.
                return true;
            },
            "Lets go of its picture, which ends a playing movie and its sound; no onAction follows; true.")
        .method("setMask", [](Item& item, const char* name) { return item.loadMask(name); },
            "Multiplies the image by the alpha of the texture of that name; false, logged, when there is none.")
        .method("setEffect", [](Item& item, const char* name) { return item.setPostEffect(name); },
            "Draws it through a post effect, \"none\", \"bw\" (black and white) or \"sepia\", as much as power "
            "says; false, logged, for another name.")
        .method("setEffect",
            [](Item& item, int32_t kind, float duration) { (void)item.effect.set(item, kind, duration); },
            "Starts an effect (Image.Show .. Image.ScrollMove) for that many seconds of game time, towards the "
            "targets mx, my, sx, sy, av, mScrollX, mScrollY; onAction follows when it completes. Image.None stops "
            "them all.")
        .method("testEffect",
            [](const Item& item, int32_t kind) {
                // The kind is checked first, so that running() is asked only about kinds from 0 to
                // STILLFRAME_EFFECT_COUNT - 1. Any other number is logged under the item's name
                // and counts as not running.
                if (kind < 0 || kind >= STILLFRAME_EFFECT_COUNT) {
                    logger().scriptError("[%s]:testEffect(%d): Invalid effect", item.name().c_str(), kind);
                    return false;
                }
                // This only asks: the item is const here, so testing an effect neither starts nor
                // stops it.
                return item.effect.running(kind);
            },
            "Whether that effect is running.")
        .property("mx", [](const Item& item) { return item.effect.moveX; }, [](Item& item, float v) { item.effect.moveX = v; },
            "Where the Move effect takes its left edge.")
        .property("my", [](const Item& item) { return item.effect.moveY; }, [](Item& item, float v) { item.effect.moveY = v; },
            "Where the Move effect takes its top edge.")
        .property("sx", [](const Item& item) { return item.effect.sizeX; }, [](Item& item, float v) { item.effect.sizeX = v; },
            "The width the Size effect ends at.")
        .property("sy", [](const Item& item) { return item.effect.sizeY; }, [](Item& item, float v) { item.effect.sizeY = v; },
            "The height the Size effect ends at.")
        .property("av", [](const Item& item) { return item.effect.angle; }, [](Item& item, float v) { item.effect.angle = v; },
            "The angle the Rotate effect ends at.")
        .property("mScrollX", [](const Item& item) { return item.effect.scrollX; },
            [](Item& item, float v) { item.effect.scrollX = v; }, "The scroll position across ScrollMove ends at.")
        .property("mScrollY", [](const Item& item) { return item.effect.scrollY; },
            [](Item& item, float v) { item.effect.scrollY = v; }, "The scroll position down ScrollMove ends at.")
        .property("scrollX", [](const Item& item) { return -item.scrollX; },
            [](Item& item, float v) { item.scrollX = -std::clamp(v, 0.0f, 1.0f); },
            "How far across its content is scrolled, 0 to 1.")
        .property("scrollY", [](const Item& item) { return -item.scrollY; },
            [](Item& item, float v) { item.scrollY = -std::clamp(v, 0.0f, 1.0f); },
            "How far down its content is scrolled, 0 to 1.")
        .property("blur", [](const Item& item) { return item.effect.blur; },
            [](Item& item, float v) { item.effect.blur = static_cast<int32_t>(std::clamp(v, 0.0f, 64.0f)); },
            "How many rings of blurred copies trail it (whole numbers, 0 for none).")
        .property("blur_power", [](const Item& item) { return item.effect.blurPower; },
            [](Item& item, float v) { item.effect.blurPower = v; }, "How far apart its blurred copies lie.")
        .property("blur_speed", [](const Item& item) { return item.effect.blurSpeed; },
            [](Item& item, float v) { item.effect.blurSpeed = v; }, "How fast the blur swings; 0 keeps it still.")
        .note("The 2D layer is a first subset: placement, order, visibility, colour, image, mask and the post "
              "effect (`setEffect` \"none\", \"bw\" or \"sepia\", shown by `power` from 0 to 1). `color` "
              "is the item's own colour (`item.color.r = 1`), and `item.color = c` copies a Color into it.");
    // The text members join the class through the same builder, so scripts see them as ordinary
    // members of Image.
    addItemTextMembers(image, core);
}

// Each member that needs the layer data tests for it first, because the core is exposed to scripts
// even while it has none. Two members are called delete, and the argument, an item or a name,
// tells them apart.
void registerStillFrame(lua_State* L, StillFrameCore& core)
{
    // No handle functions are given here, unlike for Image and Frame: the one core is itself the
    // object that scripts call, so it must stay alive for as long as they run.
    bind::ClassBuilder<StillFrameCore>(L, "StillFrame")
        .classof("StillFrame")
        .method("create",
            [](StillFrameCore& self, const char* name) -> Item* {
                // The script does not come to own the new item. It gets a handle, and the item
                // stays in the layer until it is deleted there, even if the script forgets it.
                return self.data() ? self.data()->create(name) : nullptr;
            },
            "A new item of that name (lower-cased, at most 127 characters; \"$auto\" makes one up); nil, logged, "
            "when the name is empty or taken.")
        .method("get",
            [](StillFrameCore& self, const char* name) -> Item* {
                // The same item may be fetched any number of times; each time the script gets the
                // same handle number, since the number belongs to the item.
                return self.data() ? self.data()->get(name) : nullptr;
            },
            "The item of that name in any case; nil, logged, when there is none.")
        .method("test",
            [](StillFrameCore& self, const char* name) {
                // The name is cut to NAME_LIMIT characters, as the item's constructor cuts the
                // names it stores, so an overlong name still matches the item that was created
                // with it. The pointer from find becomes the script's true or false.
                return self.data() && self.data()->find(std::string(name).substr(0, Item::NAME_LIMIT).c_str());
            },
            "Whether an item of that name exists.")
        .method("delete",
            [](StillFrameCore& self, Item* item) {
                // Once the item is gone, its handle and those of its two frames no longer resolve,
                // which is how later use turns into a script error. Without a layer nothing
                // happens.
                if (self.data())
                    self.data()->del(item);
            },
            "Deletes the item; using it afterwards is a script error.")
        .method("delete",
            [](StillFrameCore& self, const char* name) {
                // Nothing is returned, so a script that must know whether the name existed has to
                // call test beforehand.
                if (self.data())
                    self.data()->deleteByName(name);
            },
            "Deletes the item of that name.")
        .method("count", [](StillFrameCore& self) { return self.data() ? self.data()->count() : 0; },
            "The number of items.")
        .method("selected",
            [](StillFrameCore& self) -> Item* { return self.data() ? self.data()->pick() : nullptr; },
            "The item the pointer would hover now (one that takes pointer events, of the highest order), or nil.")
        .method("setGravity", [](StillFrameCore&, float, float) { logger().scriptError("This EXE not support physics"); },
            "Has no effect: items have no physics.")
        .property("event_debug", [](const StillFrameCore& self) { return self.eventDebug; },
            [](StillFrameCore& self, bool on) { self.eventDebug = on; }, "A switch kept for scripts.")
        .property("onTriggerEnter", [](const StillFrameCore& self) { return self.onTriggerEnter; },
            [](StillFrameCore& self, const std::string& v) { self.onTriggerEnter = v; }, "A name kept for scripts.")
        .property("onTriggerLeave", [](const StillFrameCore& self) { return self.onTriggerLeave; },
            [](StillFrameCore& self, const std::string& v) { self.onTriggerLeave = v; }, "A name kept for scripts.");
    // Here the core itself is bound to the global, so scripts can call it even before there is
    // layer data.
    bind::Module(L).global("stillframe", core, "The 2D layer: the items drawn over the scene.");
    // The root exists only as part of the layer data, so window is set only if that data is there
    // at registration. Otherwise the global stays unset, and data that arrives later does not add
    // it by itself.
    if (core.data())
        bind::Module(L).global("window", core.data()->root(), "The whole 1024 x 768 virtual screen, as an item.");
}

} // namespace

// Registers the classes of the 2D layer in one Lua state. The core is kept by reference in the
// bindings, so it must outlive that state's use of them.
void registerStillFrameScript(lua_State* L, StillFrameCore& core)
{
    // Image goes first because registerStillFrame puts an Image object, the root item, into a
    // global. Frames are handed out only when a script reads frame or mask_frame, which is after
    // all four calls.
    registerImage(L, core);
    registerStillFrame(L, core);
    registerFrame(L, core);
    registerStillFrameColour(L, core);
}

// Lives with the item bindings, and not with the rectangle's own class, because it needs to know
// the item's members. The caller owns the builder and passes it in while it is registering the
// rectangle.
void addIntersectionItemSetup(bind::ClassBuilder<IntersectionHelperData2D>& rectangle)
{
    rectangle.method(
        "setup",
        [](IntersectionHelperData2D& self, const Item* item, float marginX, float marginY) {
            // The logger's result, false, doubles as the answer to the script. The rectangle keeps
            // its former values in that case, as nothing has been written yet.
            if (!item)
                return logger().error("Can't setup intersection helper: object pointer nul or invalid");
            // The edge moves out by one margin and the size grows by two, so both sides gain the
            // same. With x 100, width 64 and marginX 8 the rectangle starts at 92 and is 80 wide,
            // ending at 172, which is 8 past the item's right edge. Negative margins shrink it.
            self.x = item->x - marginX;
            self.y = item->y - marginY;
            self.width = item->width + 2.0f * marginX;
            self.height = item->height + 2.0f * marginY;
            // The angle can be copied as it is, since equal margins leave the centre in place: 100
            // + 32 and 92 + 40 are both 132.
            self.angle = item->angle;
            return true;
        },
        "Takes an item's rectangle and turn, grown by marginX on the left and right and marginY at the top and "
        "bottom; false (logged) without an item.");
}

} // namespace kv
