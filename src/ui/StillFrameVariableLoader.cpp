#include "ui/StillFrameVariableLoader.h"

#include "core/log/Logger.h"
#include "core/variables/ScriptVariable.h"
#include "core/variables/VariableScriptClass.h"
#include "core/variables/VariablesCore.h"
#include "ui/StillFrameData.h"
#include "ui/StillFrameVariableRow.h"
#include "ui/StillFrameLoaderItemCalls.h"
#include "ui/StillFrameScriptDataItem.h"

#include <array>
#include <string>

namespace kv {

namespace {

constexpr const char* KIND = "stillframe";
constexpr const char* TEXT_SUFFIX = "_text";
constexpr float DEFAULT_X_BASE = 1024.0f;
constexpr float DEFAULT_Y_BASE = 768.0f;
// Long enough to last the whole game: an animation that never ends.
constexpr float ENDLESS = 10'000'000'000.0f;

struct EventKey {
    const char* key;
    S_EVENT event;
};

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

std::string cut(std::string text, size_t limit)
{
    if (text.size() > limit)
        text.resize(limit);
    return text;
}

std::string textItemName(const std::string& itemName)
{
    return cut(itemName + TEXT_SUFFIX, StillFrameScriptDataItem::NAME_LIMIT);
}

// One row on its way into one item.
class RowLoad {
public:
    RowLoad(StillFrameData& layer, ScriptVariable& variable, ScriptVariable& sf, int32_t row, bool flag)
        : layer_(layer), variable_(variable), sf_(sf), row_(sf, row), flag_(flag)
    {
    }

    bool run(StillFrameScriptDataItem* existing);

private:
    bool stringFailed(const char* label) const
    {
        return logger().error("Fail execute string func [%s] for %s [%s]", label, KIND, key_.c_str());
    }
    bool boolFailed(const char* label) const
    {
        return logger().error("Fail execute bool func [%s] for %s [%s]", label, KIND, key_.c_str());
    }

    bool create();
    bool applyPlainKeys();
    bool applyColour();
    bool applyImageFrame();
    void applyMaskFrame();
    void applyAttachment();
    void applyEvents();
    void applyPlacement();
    bool applyBase();
    bool applyEffects();
    bool applyParticle();
    bool applyPhysics();
    bool applyParent();
    void applyScroll();
    bool applyText();
    bool applyTextColour(StillFrameScriptDataItem& text);
    bool applyMask();
    bool applyFinish();
    // The divisor of a frame's pixel rectangle; a zero divisor would make
    // infinite texture coordinates, so it is reported and sets nothing.
    bool divisor(const char* key, float& out) const;

    StillFrameData& layer_;
    ScriptVariable& variable_;
    ScriptVariable& sf_;
    StillFrameVariableRow row_;
    const bool flag_;
    bool replace_ = false;
    std::string key_;
    std::string imageName_;
    std::string maskName_;
    StillFrameScriptDataItem* item_ = nullptr;
    StillFrameScriptDataItem* text_ = nullptr;
    float kx_ = 1.0f;
    float ky_ = 1.0f;
};

bool RowLoad::run(StillFrameScriptDataItem* existing)
{
    replace_ = existing != nullptr;
    item_ = existing;
    const ScriptVariable* const nameCell = row_.cell("name");
    if (!nameCell) {
        ScriptVariable::reportError(&sf_, "Expected field [%s] in %s [%s]", "name", KIND, "");
        return false;
    }
    key_ = cut(nameCell->name(), StillFrameScriptDataItem::NAME_LIMIT);
    row_.text("image", imageName_);
    row_.text("mask_image", maskName_);
    if (replace_)
        text_ = layer_.find(textItemName(item_->name()).c_str());
    if (!replace_ && !create())
        return false;
    if (!item_)
        return true;
    if (!applyPlainKeys() || !applyColour() || !applyImageFrame())
        return false;
    applyMaskFrame();
    applyAttachment();
    applyEvents();
    applyPlacement();
    if (!applyBase() || !applyEffects() || !applyParticle() || !applyPhysics() || !applyParent())
        return false;
    applyScroll();
    return applyText() && applyMask() && applyFinish();
}

bool RowLoad::create()
{
    bool ignore = false;
    if (imageName_.empty() || (row_.boolean("ignore", ignore) && ignore))
        return true;
    std::string name;
    int32_t tag = 0;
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

bool RowLoad::applyPlainKeys()
{
    StillFrameScriptDataItem& item = *item_;
    row_.integer("tag", item.tag);
    row_.integer("state", item.state);
    bool on = false;
    if (!replace_ && row_.boolean("visible", on))
        item.setVisible(on);
    on = false;
    row_.boolean("alpha_test", on);
    item.flags = on ? item.flags | StillFrameScriptDataItem::FLAG_ALPHA_TEST
                    : item.flags & ~StillFrameScriptDataItem::FLAG_ALPHA_TEST;
    row_.text("word", item.word);
    return true;
}

bool RowLoad::applyColour()
{
    ARGBColor& colour = item_->colour;
    colour = {0.5f, 0.5f, 0.5f, 1.0f};
    row_.number("r", colour.r);
    row_.number("g", colour.g);
    row_.number("b", colour.b);
    std::string hex;
    if (row_.text("rgb", hex) && !colour.setRGBText(hex.c_str()))
        return stringFailed("imageSF->color.setRGBText");
    row_.number("a", colour.a);
    return true;
}

bool RowLoad::divisor(const char* key, float& out) const
{
    if (!row_.number(key, out))
        return false;
    if (out != 0.0f)
        return true;
    ScriptVariable::reportError(&sf_, "Zero divisor [%s] in %s [%s]: its keys are left unset", key, KIND,
        key_.c_str());
    return false;
}

bool RowLoad::applyImageFrame()
{
    StillFrameScriptDataItem& item = *item_;
    if ((!replace_ || !imageName_.empty()) && !item.loadImage(imageName_.c_str())) {
        ScriptVariable::reportError(&variable_, "Can't set image [%s] for stillframe [%s]", imageName_.c_str(),
            key_.c_str());
        return false;
    }
    for (const char* key : {"u", "du", "v", "dv", "image_dx", "image_dy"}) {
        if (!row_.cell(key)) {
            ScriptVariable::reportError(&sf_, "Expected field [%s] in %s [%s]", key, KIND, key_.c_str());
            return false;
        }
    }
    StillFrameImageSource& frame = item.image;
    float across = 0.0f;
    float down = 0.0f;
    const bool hasAcross = divisor("image_dx", across);
    const bool hasDown = divisor("image_dy", down);
    float value = 0.0f;
    if (hasAcross && row_.number("u", value))
        frame.x = value / across;
    if (hasAcross && row_.number("du", value))
        frame.dx = value / across;
    if (hasDown && row_.number("v", value))
        frame.y = value / down;
    if (hasDown && row_.number("dv", value))
        frame.dy = value / down;
    bool on = false;
    if (row_.boolean("wrapU", on))
        item.setWrap(frame, StillFrameImageSource::WRAP_U, on);
    if (row_.boolean("wrapV", on))
        item.setWrap(frame, StillFrameImageSource::WRAP_V, on);
    if (hasAcross && row_.number("su", value))
        frame.sx = value / across;
    if (hasAcross && row_.number("sdu", value))
        frame.sdx = value / across;
    if (hasDown && row_.number("sv", value))
        frame.sy = value / down;
    if (hasDown && row_.number("sdv", value))
        frame.sdy = value / down;
    return true;
}

void RowLoad::applyMaskFrame()
{
    StillFrameScriptDataItem& item = *item_;
    StillFrameImageSource& frame = item.mask;
    float across = 0.0f;
    float down = 0.0f;
    const bool hasAcross = divisor("mask_image_dx", across);
    const bool hasDown = divisor("mask_image_dy", down);
    float value = 0.0f;
    if (hasAcross && row_.number("mask_u", value))
        frame.x = value / across;
    if (hasAcross && row_.number("mask_du", value))
        frame.dx = value / across;
    if (hasDown && row_.number("mask_v", value))
        frame.y = value / down;
    if (hasDown && row_.number("mask_dv", value))
        frame.dy = value / down;
    bool on = false;
    if (row_.boolean("mask_wrapU", on))
        item.setWrap(frame, StillFrameImageSource::WRAP_U, on);
    if (row_.boolean("mask_wrapV", on))
        item.setWrap(frame, StillFrameImageSource::WRAP_V, on);
    if (hasAcross && row_.number("mask_su", value))
        frame.sx = value / across;
    if (hasAcross && row_.number("mask_sdu", value))
        frame.sdx = value / across;
    if (hasDown && row_.number("mask_sv", value))
        frame.sy = value / down;
    if (hasDown && row_.number("mask_sdv", value))
        frame.sdy = value / down;
}

void RowLoad::applyAttachment()
{
    bool attached = false;
    if (row_.boolean("attached", attached)) {
        if (attached)
            loader_calls::attachToPointer(layer_, *item_);
        else
            loader_calls::releaseAttachment(layer_, *item_);
        item_->link.ax = 0.0f;
        item_->link.ay = 0.0f;
    }
    row_.number("ax", item_->link.ax);
    row_.number("ay", item_->link.ay);
}

void RowLoad::applyEvents()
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

void RowLoad::applyPlacement()
{
    StillFrameScriptDataItem& item = *item_;
    row_.integer("order", item.order);
    int32_t particleOrder = item.order + 2;
    row_.integer("particle_order", particleOrder);
    loader_calls::setParticleOrder(item, particleOrder);
    row_.number("x", item.x);
    row_.number("y", item.y);
    row_.number("dx", item.width);
    row_.number("dy", item.height);
    row_.number("angle", item.angle);
}

bool RowLoad::applyBase()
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
    kx_ = DEFAULT_X_BASE / xBase;
    ky_ = DEFAULT_Y_BASE / yBase;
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

bool RowLoad::applyEffects()
{
    StillFrameScriptDataItem& item = *item_;
    std::string effect;
    if (row_.text("effect", effect) && !item.setPostEffect(effect.c_str()))
        return stringFailed("imageSF->effect.setPostProces");
    row_.number("effect_power", item.power);
    row_.integer("blur", item.effect.blur);
    row_.number("blur_power", item.effect.blurPower);
    row_.number("blur_speed", item.effect.blurSpeed);
    return true;
}

bool RowLoad::applyParticle()
{
    StillFrameScriptDataItem& item = *item_;
    std::string particle;
    if (!row_.text("particle", particle)) {
        if (!loader_calls::setParticle(layer_, item, ""))
            return stringFailed("imageSF->particle.setParticle");
        return true;
    }
    if (!loader_calls::setParticle(layer_, item, particle.c_str()))
        return stringFailed("imageSF->particle.setParticle");
    bool paused = false;
    if (row_.boolean("particle_pause", paused) && !loader_calls::pauseParticle(layer_, item, paused))
        return boolFailed("imageSF->particle.pauseParticle");
    float x = 0.0f;
    float y = 0.0f;
    const bool hasX = row_.number("particle_x", x);
    const bool hasY = row_.number("particle_y", y);
    loader_calls::setParticlePosition(item, hasX, x, hasY, y);
    float power = 0.0f;
    if (row_.number("particle_power", power))
        loader_calls::setParticleMaskPower(item, power);
    std::string mask;
    if (row_.text("particle_mask", mask) && !loader_calls::loadParticleMask(item, mask.c_str()))
        return stringFailed("imageSF->particle.mask.setImage");
    for (const bool play : {true, false}) {
        std::string name;
        if (!row_.text(play ? "particle_play_effect" : "particle_pause_effect", name))
            continue;
        if (!loader_calls::setParticleEffect(item, name.c_str(), play))
            return stringFailed("imageSF->particle.setEffect");
    }
    return true;
}

bool RowLoad::applyPhysics()
{
    std::string physics;
    if (!row_.text("physics", physics))
        return true;
    // 2D items carry no physics; the keys that would describe it are read
    // all the same, so a description written for physics reads through.
    float mass = 0.0f;
    row_.number("mass", mass);
    std::string image;
    row_.text("physics_image", image);
    std::string surface = "default";
    row_.text("surface", surface);
    ScriptVariable::reportError(&variable_, "Can't create physics [%s] for sf [%s]", physics.c_str(),
        item_->name().c_str());
    return false;
}

bool RowLoad::applyParent()
{
    std::string parentName;
    if (!row_.text("parent", parentName))
        return true;
    StillFrameScriptDataItem* const parent = layer_.find(parentName.c_str());
    if (!parent || !loader_calls::attachToParent(layer_, *item_, *parent)) {
        ScriptVariable::reportError(&variable_, "Can't attach stillframe [%s] to parent [%s]",
            item_->name().c_str(), parentName.c_str());
        return false;
    }
    return true;
}

void RowLoad::applyScroll()
{
    std::string x;
    std::string y;
    std::string xy;
    // Each name is read whether or not another was given.
    const bool hasX = row_.text("scrollX", x);
    const bool hasY = row_.text("scrollY", y);
    const bool hasXY = row_.text("scrollXY", xy);
    const bool any = hasX || hasY || hasXY;
    // The controllers report their own failures; the row does not depend on them.
    if (any)
        (void)loader_calls::setupScroll(layer_, *item_, x.c_str(), y.c_str(), xy.c_str());
}

bool RowLoad::applyText()
{
    std::string path;
    if (!row_.text("text", path) || (text_ && !flag_))
        return true;
    VariablesCore* const variables = variablesCore();
    ScriptVariable* const locales = variables ? variables->locales().root() : nullptr;
    if (!locales)
        logger().error("\n\nCan't find script variable [%s.%s]", "locales", path.c_str());
    const ScriptVariable* const localised = locales ? locales->find(path) : nullptr;
    if (!localised) {
        ScriptVariable::reportError(&variable_, "Can't find localization path [%s] for stillframe [%s]",
            path.c_str(), key_.c_str());
        return false;
    }
    StillFrameScriptDataItem& item = *item_;
    if (!text_) {
        const std::string name = textItemName(item.name());
        text_ = layer_.create(name.c_str());
        if (!text_)
            return logger().error("Fail to create text stillframe with name [%s]", name.c_str());
    }
    StillFrameScriptDataItem& text = *text_;
    float value = 0.0f;
    if (row_.number("text_x", value))
        text.x = value * kx_;
    if (row_.number("text_y", value))
        text.y = value * ky_;
    if (row_.number("text_dx", value))
        text.width = value * kx_;
    if (row_.number("text_h", value))
        loader_calls::setTextHeight(text, value * ky_);
    // The text item sits on its item: it follows it and passes its clicks on.
    (void)loader_calls::attachToParent(layer_, text, item);
    std::string font = "console";
    row_.text("font", font);
    float size = 1.0f;
    row_.number("font_size", size);
    if (!loader_calls::setText(layer_, text, *localised, font.c_str(), size)) {
        ScriptVariable::reportError(&variable_, "Can't set text from [%s] for stillframe [%s]", path.c_str(),
            key_.c_str());
        return false;
    }
    if (!applyTextColour(text))
        return false;
    text.setVisible(item.visible());
    text.angle = item.angle;
    text.effect.blur = item.effect.blur;
    text.effect.blurSpeed = item.effect.blurSpeed;
    text.effect.blurPower = item.effect.blurPower;
    text.mask.x = item.mask.x;
    text.mask.y = item.mask.y;
    text.mask.dx = item.mask.dx;
    text.mask.dy = item.mask.dy;
    text.order = item.order + 1;
    text.tag = item.tag;
    text.state = item.state;
    return true;
}

bool RowLoad::applyTextColour(StillFrameScriptDataItem& text)
{
    ARGBColor& colour = text.colour;
    colour = {0.0f, 0.0f, 0.0f, 1.0f};
    row_.number("tr", colour.r);
    row_.number("tg", colour.g);
    row_.number("tb", colour.b);
    row_.number("ta", colour.a);
    std::string hex;
    if (row_.text("trgb", hex) && !colour.setRGBText(hex.c_str()))
        return stringFailed("textSF->color.setRGBText");
    return true;
}

bool RowLoad::applyMask()
{
    if (maskName_.empty())
        return true;
    if (!item_->loadMask(maskName_.c_str()) || (text_ && !text_->loadMask(maskName_.c_str()))) {
        ScriptVariable::reportError(&variable_, "Can't set mask image [%s] for stillframe [%s]",
            maskName_.c_str(), key_.c_str());
        return false;
    }
    return true;
}

bool RowLoad::applyFinish()
{
    StillFrameScriptDataItem& item = *item_;
    std::string style;
    if (row_.text("style", style)) {
        if (text_ && !loader_calls::setStyle(layer_, *text_, style.c_str()))
            return stringFailed("textSF->setStyle");
        if (!loader_calls::setStyle(layer_, item, style.c_str()))
            return stringFailed("imageSF->setStyle");
    }
    item.image.animSpeed = 0;
    row_.integer("anim_speed", item.image.animSpeed);
    item.image.animFrames = 0;
    if (row_.integer("anim_frames", item.image.animFrames))
        item.effect.set(item, STILLFRAME_EFFECT_ANIMATE, item.image.animFrames > 0 ? ENDLESS : 0.0f);
    float duration = 0.0f;
    if (row_.number("show", duration))
        item.effect.set(item, STILLFRAME_EFFECT_SHOW, duration);
    if (row_.number("hide", duration))
        item.effect.set(item, STILLFRAME_EFFECT_HIDE, duration);
    if (text_ && row_.number("txt_show", duration))
        text_->effect.set(*text_, STILLFRAME_EFFECT_SHOW, duration);
    if (text_ && row_.number("txt_hide", duration))
        text_->effect.set(*text_, STILLFRAME_EFFECT_HIDE, duration);
    return true;
}

ScriptVariable* findDescription(ScriptVariable& variable)
{
    ScriptVariable* const sf = variable.get("sf");
    if (!sf)
        logger().error("Can't find variable child [sf]");
    return sf;
}

StillFrameData* installedLayer = nullptr;

} // namespace

bool StillFrameVariableLoader::createAll(ScriptVariable& variable)
{
    ScriptVariable* const sf = findDescription(variable);
    if (!sf)
        return false;
    const ScriptVariable* const first = sf->childAt(0);
    const int32_t rows = first ? first->childCount() : 0;
    bool every = true;
    for (int32_t row = 1; row <= rows; ++row)
        every = loadRow(variable, {}, row, true) && every;
    return every;
}

bool StillFrameVariableLoader::replaceElement(ScriptVariable& variable, std::string_view name,
    std::string_view element, bool flag)
{
    ScriptVariable* const sf = findDescription(variable);
    if (!sf)
        return false;
    const int32_t index = sf->findInFirstChild(element);
    if (index < 0) {
        const std::string itemName = name.data() ? std::string(name) : std::string("NULL");
        ScriptVariable::reportError(&variable, "Can't replace SF image [%s] : element [%s] not found",
            itemName.c_str(), std::string(element).c_str());
        return false;
    }
    return loadRow(variable, name, index + 1, flag);
}

bool StillFrameVariableLoader::loadRow(ScriptVariable& variable, std::string_view name, int32_t row, bool flag)
{
    StillFrameScriptDataItem* existing = nullptr;
    if (!name.empty())
        existing = layer_.get(std::string(name).c_str());
    ScriptVariable* const sf = variable.get("sf");
    if (!sf) {
        ScriptVariable::reportError(&variable, "Can't find stillframe root node [sf]");
        return false;
    }
    return RowLoad(layer_, variable, *sf, row, flag).run(existing);
}

void installStillFrameVariableLoader(StillFrameData* layer)
{
    installedLayer = layer;
    if (!layer) {
        setVariableImageHooks({});
        return;
    }
    VariableImageHooks hooks;
    hooks.create = [](ScriptVariable& cell) { return StillFrameVariableLoader(*installedLayer).createAll(cell); };
    hooks.replaceByElement = [](ScriptVariable& cell, std::string_view name, std::string_view element, bool flag) {
        return StillFrameVariableLoader(*installedLayer).replaceElement(cell, name, element, flag);
    };
    hooks.replaceByRow = [](ScriptVariable& cell, std::string_view name, int32_t row, bool flag) {
        return StillFrameVariableLoader(*installedLayer).loadRow(cell, name, row, flag);
    };
    setVariableImageHooks(hooks);
}

} // namespace kv
