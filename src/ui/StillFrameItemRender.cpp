// An item within an order pass: what of it draws in the pass, and the
// records it hands the layer, its shadow first.
#include "ui/StillFrameData.h"
#include "ui/StillFrameScriptDataItem.h"

#include <algorithm>

namespace kv {

// The current pass comes in through passValue, and true means another pass is needed, its order
// left there. With item order 5 and particle order 7, pass 2 answers 5, then pass 5 draws the item
// and answers 7. An item that is not drawable leaves passValue untouched.
bool StillFrameScriptDataItem::render(StillFrameData& layer, int32_t& passValue, const StillFrameDrawContext& context)
{
    const int32_t pass = passValue;
    const bool effectItem = (image.flags & StillFrameImageSource::EFFECT_LAYER) != 0;
    if ((effectItem && context.effectLayerSuppressed) || !drawable() || !onScreen())
        return false;
    // Runs before the alpha check and before the item's own records are added: a fully transparent
    // item still shows its particles, and a screen-space effect of equal order lies beneath the
    // item.
    const int32_t particleOrder = particles.render(layer, pass);
    const bool particlesLater = particleOrder > pass;
    passValue = particlesLater ? particleOrder : order;
    if (colour.a == 0.0f || order < pass)
        return particlesLater;
    if (order > pass) {
        passValue = std::min(order, passValue);
        return true;
    }
    // Only the pass equal to the item's order gets here, so earlier passes leave the pending time
    // unspent.
    image.advanceForDraw();
    mask.advanceForDraw();
    StillFrameDrawItem record = drawRecord(context.effects);
    record.frames = &glyphs;
    submit(layer, record, 0.0f, 0.0f, 1.0f);
    if (context.blur)
        effect.drawBlur(*this, layer, record, context.now, context.blurMultiplier);
    return particlesLater;
}

void StillFrameScriptDataItem::submit(StillFrameData& layer, const StillFrameDrawItem& record, float offsetX,
    float offsetY, float alphaFactor) const
{
    // The shadow fades with alphaFactor but not with colour.a: 0.8 at a factor of 0.5 gives 0.4.
    if (shadowColour.a > 0.0f) {
        StillFrameDrawItem shadow = record;
        shadow.x = x + shadowDx + offsetX;
        shadow.y = y + shadowDy + offsetY;
        shadow.width = width + shadowDw;
        shadow.height = height + shadowDh;
        shadow.colour = {shadowColour.r, shadowColour.g, shadowColour.b};
        shadow.alpha = shadowColour.a * alphaFactor;
        layer.addDrawRecord(shadow, order);
    }
    StillFrameDrawItem main = record;
    main.x = x + offsetX;
    main.y = y + offsetY;
    main.width = width;
    main.height = height;
    main.colour = {colour.r, colour.g, colour.b};
    main.alpha = colour.a * alphaFactor;
    layer.addDrawRecord(main, order);
}

} // namespace kv
