// The later steps of a row: effects, particles, physics, parent, scroll
// controllers, the text item, the mask and the finishing keys.
#include "ui/StillFrameRowLoad.h"

#include "core/log/Logger.h"
#include "core/variables/ScriptVariable.h"
#include "ui/StillFrameData.h"
#include "ui/StillFrameLoaderItemCalls.h"
#include "ui/StillFrameScriptDataItem.h"
#include "core/variables/VariablesCore.h"

#include <string>

namespace kv {

namespace {

// Long enough to last the whole game: an animation that never ends.
constexpr float ENDLESS_ANIMATION = 10'000'000'000.0f;

} // namespace

// A refused effect name stops the row before the power and blur keys are read.
bool StillFrameRowLoad::applyEffects()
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

bool StillFrameRowLoad::applyParticle()
{
    StillFrameScriptDataItem& item = *item_;
    std::string particle;
    if (!row_.text("particle", particle)) {
        // On a reload a row that no longer names a particle removes the one the item had; the
        // other particle keys are then not read.
        if (!loader_calls::setParticle(layer_, item, ""))
            return stringFailed("imageSF->particle.setParticle");
        return true;
    }
    if (!loader_calls::setParticle(layer_, item, particle.c_str()))
        return stringFailed("imageSF->particle.setParticle");
    bool paused = false;
    // Pausing acts on the effect set just above, so the two calls cannot change places.
    if (row_.boolean("particle_pause", paused) && !loader_calls::pauseParticle(layer_, item, paused))
        return boolFailed("imageSF->particle.pauseParticle");
    float x = 0.0f;
    float y = 0.0f;
    // Both axes are read before the call, and each carries its own flag, so a row may move the
    // emitter along one axis alone.
    const bool hasX = row_.number("particle_x", x);
    const bool hasY = row_.number("particle_y", y);
    loader_calls::setParticlePosition(item, hasX, x, hasY, y);
    float power = 0.0f;
    if (row_.number("particle_power", power))
        loader_calls::setParticleMaskPower(item, power);
    std::string mask;
    if (row_.text("particle_mask", mask) && !loader_calls::loadParticleMask(item, mask.c_str()))
        return stringFailed("imageSF->particle.mask.setImage");
    // The two ties are independent: a row may give both, one or neither, and a missing one only
    // moves the loop on. The play tie is set first, so a bad name there stops the row before the
    // pause tie is read.
    for (const bool play : {true, false}) {
        std::string name;
        if (!row_.text(play ? "particle_play_effect" : "particle_pause_effect", name))
            continue;
        if (!loader_calls::setParticleEffect(item, name.c_str(), play))
            return stringFailed("imageSF->particle.setEffect");
    }
    return true;
}

// Having the "physics" key is enough to stop the row: the parent, scroll, text, mask and finishing
// steps do not run. Without it the step does nothing.
bool StillFrameRowLoad::applyPhysics()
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

bool StillFrameRowLoad::applyParent()
{
    std::string parentName;
    if (!row_.text("parent", parentName))
        return true;
    // The parent is looked up while the row loads, so it must already be in the layer; a row
    // naming an item created later fails here.
    StillFrameScriptDataItem* const parent = layer_.find(parentName.c_str());
    if (!parent || !loader_calls::attachToParent(layer_, *item_, *parent)) {
        ScriptVariable::reportError(&variable_, "Can't attach stillframe [%s] to parent [%s]",
            item_->name().c_str(), parentName.c_str());
        return false;
    }
    return true;
}

void StillFrameRowLoad::applyScroll()
{
    std::string x;
    std::string y;
    std::string xy;
    // Each name is read whether or not another was given.
    const bool hasX = row_.text("scrollX", x);
    // Names the row leaves out reach the controllers as empty strings. With none of the three keys
    // the call is not made at all.
    const bool hasY = row_.text("scrollY", y);
    const bool hasXY = row_.text("scrollXY", xy);
    const bool any = hasX || hasY || hasXY;
    // The controllers report their own failures; the row does not depend on them.
    if (any)
        (void)loader_calls::setupScroll(layer_, *item_, x.c_str(), y.c_str(), xy.c_str());
}

// Creates or refreshes the item that shows the row's text. A text item found by run() is left
// alone unless flag_ is set, in which case its place, font, text and colour are applied again.
bool StillFrameRowLoad::applyText()
{
    std::string path;
    if (!row_.text("text", path) || (text_ && !flag_))
        return true;
    VariablesCore* const variables = variablesCore();
    ScriptVariable* const locales = variables ? variables->locales().root() : nullptr;
    if (!locales)
        logger().error("\n\nCan't find script variable [%s.%s]", "locales", path.c_str());
    // Missing locales also end up here as a null, so that case logs twice: once for the root and
    // once for the path.
    const ScriptVariable* const localised = locales ? locales->find(path) : nullptr;
    if (!localised) {
        ScriptVariable::reportError(&variable_, "Can't find localization path [%s] for stillframe [%s]",
            path.c_str(), key_.c_str());
        return false;
    }
    StillFrameScriptDataItem& item = *item_;
    if (!text_) {
        // Built from the item's own name, which may carry a tag, and not from key_; run() looks it
        // up the same way.
        const std::string name = textItemName(item.name());
        text_ = layer_.create(name.c_str());
        if (!text_)
            return logger().error("Fail to create text stillframe with name [%s]", name.c_str());
    }
    StillFrameScriptDataItem& text = *text_;
    float value = 0.0f;
    // Scaled as it is read, with the item's factors: at 0.5 a "text_x" of 40 is stored as 20. A
    // missing key leaves the stored value untouched, so a reload does not scale it twice.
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
    // The defaults hold on a reload too: a row without "font" or "font_size" goes back to
    // "console" at size 1.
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
    // These are copies taken once, at load: a later change to the item's angle, blur or order does
    // not reach the text through them. They come after the steps that set the item's own values,
    // and the visibility copied on a reload is the one the item kept.
    text.setVisible(item.visible());
    text.angle = item.angle;
    text.effect.blur = item.effect.blur;
    text.effect.blurSpeed = item.effect.blurSpeed;
    text.effect.blurPower = item.effect.blurPower;
    // The text gets the same mask rectangle because applyMask() loads the same mask image into
    // both.
    text.mask.x = item.mask.x;
    text.mask.y = item.mask.y;
    text.mask.dx = item.mask.dx;
    text.mask.dy = item.mask.dy;
    text.order = item.order + 1;
    text.tag = item.tag;
    text.state = item.state;
    return true;
}

bool StillFrameRowLoad::applyTextColour(StillFrameScriptDataItem& text)
{
    ARGBColor& colour = text.colour;
    // Text starts from opaque black, where the picture starts from mid-grey. Channels the row
    // omits return to this on each pass.
    colour = {0.0f, 0.0f, 0.0f, 1.0f};
    row_.number("tr", colour.r);
    row_.number("tg", colour.g);
    row_.number("tb", colour.b);
    row_.number("ta", colour.a);
    std::string hex;
    // Read last, so the text form wins over "tr", "tg" and "tb".
    if (row_.text("trgb", hex) && !colour.setRGBText(hex.c_str()))
        return stringFailed("textSF->color.setRGBText");
    return true;
}

// An empty mask name leaves any mask already loaded in place. The item's mask is loaded first, and
// the text's is tried only if that succeeds.
bool StillFrameRowLoad::applyMask()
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

bool StillFrameRowLoad::applyFinish()
{
    StillFrameScriptDataItem& item = *item_;
    std::string style;
    if (row_.text("style", style)) {
        // The text is styled first; if that fails, the row stops with the item's own style
        // unchanged.
        if (text_ && !loader_calls::setStyle(layer_, *text_, style.c_str()))
            return stringFailed("textSF->setStyle");
        if (!loader_calls::setStyle(layer_, item, style.c_str()))
            return stringFailed("imageSF->setStyle");
    }
    // Zeroed before reading, so a reload without the key does not keep an earlier speed; the frame
    // count below is treated the same way.
    item.image.animSpeed = 0;
    row_.integer("anim_speed", item.image.animSpeed);
    item.image.animFrames = 0;
    // Eight frames start the animate effect with the endless duration; an explicit 0 sets it with
    // a duration of 0. Without the key the effect is not touched.
    if (row_.integer("anim_frames", item.image.animFrames))
        item.effect.set(item, STILLFRAME_EFFECT_ANIMATE, item.image.animFrames > 0 ? ENDLESS_ANIMATION : 0.0f);
    // Shared by the four reads below; each use follows a successful read, so no duration carries
    // over from one key to the next.
    float duration = 0.0f;
    if (row_.number("show", duration))
        item.effect.set(item, STILLFRAME_EFFECT_SHOW, duration);
    if (row_.number("hide", duration))
        item.effect.set(item, STILLFRAME_EFFECT_HIDE, duration);
    // The text keys count only when the row has a text item, made now or found by run(); otherwise
    // they are not read.
    if (text_ && row_.number("txt_show", duration))
        text_->effect.set(*text_, STILLFRAME_EFFECT_SHOW, duration);
    if (text_ && row_.number("txt_hide", duration))
        text_->effect.set(*text_, STILLFRAME_EFFECT_HIDE, duration);
    return true;
}

} // namespace kv
