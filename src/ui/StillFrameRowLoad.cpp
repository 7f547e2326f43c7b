/*
 * Applies one table row to an item, either a new one or one that already exists. run() reads the
 * names, finds or creates the item, then calls the apply steps in a fixed order and stops at the
 * first that returns false, leaving the changes made so far in place. The steps pass state through
 * members: item_ and key_ must be set before the first of them, and the scale factors worked out
 * from the row's base size are used again for the text item.
 */
#include "ui/StillFrameRowLoad.h"

#include "core/log/Logger.h"
#include "core/variables/ScriptVariable.h"
#include "ui/StillFrameData.h"
#include "ui/StillFrameLoaderItemCalls.h"
#include "ui/StillFrameScriptDataItem.h"

#include <array>
#include <string>

namespace kv {

namespace {

// The size that a row's x_base and y_base are measured against; a row without those keys gets a
// factor of 1.
constexpr float DEFAULT_X_BASE = 1024.0f;
constexpr float DEFAULT_Y_BASE = 768.0f;

struct EventKey {
    const char* key;
    S_EVENT event;
};

// The array size must follow the number of entries: a larger size would leave entries with a null
// key for applyEvents() to look up.
constexpr std::array<EventKey, 15> EVENT_KEYS = {{
    {"onOver", S_EVENT_ON_MOUSE_OVER},
    {"onOut", S_EVENT_ON_MOUSE_OUT},
    {"onDown", S_EVENT_ON_MOUSE_DOWN},
    {"onUp", S_EVENT_ON_MOUSE_UP},
    {"onDown1", S_EVENT_ON_MOUSE1_DOWN},
    {"onUp1", S_EVENT_ON_MOUSE1_UP},
    {"onAction", S_EVENT_ON_ACTION},
    {"onScrollYShow", S_EVENT_ON_SCROLL_Y_SHOW},
    {"onScrollYHide", S_EVENT_ON_SCROLL_Y_HIDE},
    {"onScrollXShow", S_EVENT_ON_SCROLL_X_SHOW},
    {"onScrollXHide", S_EVENT_ON_SCROLL_X_HIDE},
    {"onScrollXLimitEnter", S_EVENT_ON_SCROLL_X_LIMIT_ENTER},
    {"onScrollXLimitLeave", S_EVENT_ON_SCROLL_X_LIMIT_LEAVE},
    {"onScrollYLimitEnter", S_EVENT_ON_SCROLL_Y_LIMIT_ENTER},
    {"onScrollYLimitLeave", S_EVENT_ON_SCROLL_Y_LIMIT_LEAVE},
}};

std::string cutName(std::string text, size_t limit)
{
    if (text.size() > limit)
        text.resize(limit);
    return text;
}

} // namespace

// "menu" gives "menu_text". Both the lookup in run() and the creation in applyText() go through
// here, so a reload finds the text item an earlier load made.
std::string StillFrameRowLoad::textItemName(const std::string& itemName)
{
    return cutName(itemName + TEXT_SUFFIX, StillFrameScriptDataItem::NAME_LIMIT);
}

bool StillFrameRowLoad::run(StillFrameScriptDataItem* existing)
{
    // Replacing differs from creating in three ways: the image name may be empty, and visibility
    // and event handlers stay as they are.
    replace_ = existing != nullptr;
    item_ = existing;
    const ScriptVariable* const nameCell = row_.cell("name");
    if (!nameCell) {
        ScriptVariable::reportError(&sf_, "Expected field [%s] in %s [%s]", "name", KIND, "");
        return false;
    }
    key_ = cutName(nameCell->name(), StillFrameScriptDataItem::NAME_LIMIT);
    row_.text("image", imageName_);
    row_.text("mask_image", maskName_);
    if (replace_)
        text_ = layer_.find(textItemName(item_->name()).c_str());
    if (!replace_ && !create())
        return false;
    // create() succeeded without making an item, so the row was meant to be skipped and counts as
    // done.
    if (!item_)
        return true;
    if (!applyPlainKeys() || !applyColour() || !applyImageFrame())
        return false;
    applyMaskFrame();
    applyAttachment();
    applyEvents();
    applyPlacement();
    // The order matters: applyBase() scales the coordinates applyPlacement() has just read, and
    // applyText() needs its factors.
    if (!applyBase() || !applyEffects() || !applyParticle() || !applyPhysics() || !applyParent())
        return false;
    applyScroll();
    // The mask comes after the text because applyMask() also loads it into a text item created by
    // this row.
    return applyText() && applyMask() && applyFinish();
}

// A row with no image, or with "ignore" true, makes no item and still returns true; false means
// the layer refused to create one.
bool StillFrameRowLoad::create()
{
    bool ignore = false;
    if (imageName_.empty() || (row_.boolean("ignore", ignore) && ignore))
        return true;
    std::string name;
    int32_t tag = 0;
    // Name "slot" with tag 3 makes "slot3". If either key is missing, the row's key is the whole
    // name.
    if (row_.text("name", name) && row_.integer("tag", tag))
        name += std::to_string(tag);
    else
        name = key_;
    item_ = layer_.create(name.c_str());
    if (!item_) {
        ScriptVariable::reportError(&sf_, "Fail to create stillframe with name [%s]", key_.c_str());
        return false;
    }
    return true;
}

bool StillFrameRowLoad::applyPlainKeys()
{
    StillFrameScriptDataItem& item = *item_;
    row_.integer("tag", item.tag);
    row_.integer("state", item.state);
    bool on = false;
    if (!replace_ && row_.boolean("visible", on))
        item.setVisible(on);
    // Cleared because the read of "visible" may have left it true; a visible row without
    // "alpha_test" would otherwise turn alpha testing on.
    on = false;
    row_.boolean("alpha_test", on);
    item.flags = on ? item.flags | StillFrameScriptDataItem::FLAG_ALPHA_TEST
                    : item.flags & ~StillFrameScriptDataItem::FLAG_ALPHA_TEST;
    row_.text("word", item.word);
    return true;
}

bool StillFrameRowLoad::applyColour()
{
    ARGBColor& colour = item_->colour;
    // Set on a reload too, so channels the row omits return to opaque mid-grey instead of keeping
    // their old values.
    colour = {0.5f, 0.5f, 0.5f, 1.0f};
    row_.number("r", colour.r);
    row_.number("g", colour.g);
    row_.number("b", colour.b);
    std::string hex;
    // Read after the single channels, so the text form wins over r, g and b; "a" follows and has
    // the last word on alpha.
    if (row_.text("rgb", hex) && !colour.setRGBText(hex.c_str()))
        return stringFailed("imageSF->color.setRGBText");
    row_.number("a", colour.a);
    return true;
}

// False for a missing key as well as for zero, but only zero is reported. The caller then skips
// the values that depend on it.
bool StillFrameRowLoad::divisor(const char* key, float& out) const
{
    if (!row_.number(key, out))
        return false;
    if (out != 0.0f)
        return true;
    ScriptVariable::reportError(&sf_, "Zero divisor [%s] in %s [%s]: its keys are left unset", key, KIND,
        key_.c_str());
    return false;
}

bool StillFrameRowLoad::applyImageFrame()
{
    StillFrameScriptDataItem& item = *item_;
    // On a reload an empty image name keeps the picture already loaded.
    if ((!replace_ || !imageName_.empty()) && !item.loadImage(imageName_.c_str())) {
        ScriptVariable::reportError(&variable_, "Can't set image [%s] for stillframe [%s]", imageName_.c_str(),
            key_.c_str());
        return false;
    }
    // Only the presence of the cells is checked here; a zero "image_dx" passes and is caught later
    // by divisor().
    for (const char* key : {"u", "du", "v", "dv", "image_dx", "image_dy"}) {
        if (!row_.cell(key)) {
            ScriptVariable::reportError(&sf_, "Expected field [%s] in %s [%s]", key, KIND, key_.c_str());
            return false;
        }
    }
    applyFrame(item.image, "");
    return true;
}

void StillFrameRowLoad::applyMaskFrame()
{
    applyFrame(item_->mask, "mask_");
}

// The prefix is put before each key, so "u" is read as "mask_u" for the mask. Without a usable
// divisor for one direction, the values of that direction keep what they had, while the other
// direction is still applied.
void StillFrameRowLoad::applyFrame(StillFrameImageSource& frame, const std::string& prefix)
{
    StillFrameScriptDataItem& item = *item_;
    const auto key = [&prefix](const char* name) { return prefix + name; };
    float across = 0.0f;
    float down = 0.0f;
    const bool hasAcross = divisor(key("image_dx").c_str(), across);
    const bool hasDown = divisor(key("image_dy").c_str(), down);
    // Pixel places and sizes across, then down, as texture coordinates.
    const auto place = [&](const char* name, bool has, float by, float& out) {
        float value = 0.0f;
        // A "u" of 64 with an "image_dx" of 256 gives 0.25.
        if (has && row_.number(key(name).c_str(), value))
            out = value / by;
    };
    place("u", hasAcross, across, frame.x);
    place("du", hasAcross, across, frame.dx);
    place("v", hasDown, down, frame.y);
    place("dv", hasDown, down, frame.dy);
    bool on = false;
    // The flag is used only after a successful read, so it needs no reset between the two keys.
    if (row_.boolean(key("wrapU").c_str(), on))
        item.setWrap(frame, StillFrameImageSource::WRAP_U, on);
    if (row_.boolean(key("wrapV").c_str(), on))
        item.setWrap(frame, StillFrameImageSource::WRAP_V, on);
    place("su", hasAcross, across, frame.sx);
    place("sdu", hasAcross, across, frame.sdx);
    place("sv", hasDown, down, frame.sy);
    place("sdv", hasDown, down, frame.sdy);
}

void StillFrameRowLoad::applyAttachment()
{
    bool attached = false;
    if (row_.boolean("attached", attached)) {
        if (attached)
            loader_calls::attachToPointer(layer_, *item_);
        else
            loader_calls::releaseAttachment(layer_, *item_);
        // Giving "attached", true or false, drops the old offsets; "ax" and "ay" must therefore be
        // read afterwards.
        item_->link.ax = 0.0f;
        item_->link.ay = 0.0f;
    }
    row_.number("ax", item_->link.ax);
    row_.number("ay", item_->link.ay);
}

void StillFrameRowLoad::applyEvents()
{
    if (replace_)
        return;
    std::string handler;
    for (const EventKey& key : EVENT_KEYS) {
        // A handler the slots refuse has been reported by them; the row goes on.
        if (row_.text(key.key, handler))
            (void)item_->events.set(key.event, handler.c_str(), StillFrameScriptDataItem::TYPE_NAME,
                item_->name().c_str());
    }
}

void StillFrameRowLoad::applyPlacement()
{
    StillFrameScriptDataItem& item = *item_;
    row_.integer("order", item.order);
    // Text takes the item's order + 1, so an item at 10 has its text at 11 and its particles at 12
    // unless the row says otherwise.
    int32_t particleOrder = item.order + 2;
    row_.integer("particle_order", particleOrder);
    loader_calls::setParticleOrder(item, particleOrder);
    // Stored unscaled at first; applyBase() multiplies the position and size.
    row_.number("x", item.x);
    row_.number("y", item.y);
    row_.number("dx", item.width);
    row_.number("dy", item.height);
    row_.number("angle", item.angle);
}

bool StillFrameRowLoad::applyBase()
{
    float xBase = DEFAULT_X_BASE;
    float yBase = DEFAULT_Y_BASE;
    row_.number("x_base", xBase);
    row_.number("y_base", yBase);
    // Written so that NaN is refused too.
    if (!(xBase >= 1.0f) || !(yBase >= 1.0f)) {
        ScriptVariable::reportError(&variable_, "Invalid base values [%f, %f]", static_cast<double>(xBase),
            static_cast<double>(yBase));
        return false;
    }
    // An "x_base" of 2048 gives 0.5, so an "x" of 200 ends up at 100.
    kx_ = DEFAULT_X_BASE / xBase;
    ky_ = DEFAULT_Y_BASE / yBase;
    // Only values given by this row are scaled. On a reload a kept value was scaled before, and
    // scaling it again would turn 100 into 50.
    if (row_.has("x"))
        item_->x *= kx_;
    if (row_.has("dx"))
        item_->width *= kx_;
    if (row_.has("y"))
        item_->y *= ky_;
    if (row_.has("dy"))
        item_->height *= ky_;
    return true;
}

} // namespace kv
