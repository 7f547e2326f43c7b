// The loader's item calls, through the item's own text, style, attachment,
// particle and scroll records; the fonts are the layer's renderer's, the
// pointer and the clock the layer's host's.
#include "ui/StillFrameLoaderItemCalls.h"

#include "core/time/CurrentTime.h"
#include "core/variables/ScriptGlobals.h"
#include "core/variables/VariablesCore.h"
#include "render/frame/RenderCore.h"
#include "ui/StillFrameData.h"
#include "ui/StillFrameEffect.h"
#include "ui/StillFrameHost.h"
#include "ui/StillFrameScriptDataItem.h"
#include "ui/StillFrameTextStyle.h"

namespace kv::loader_calls {

namespace {

// Without a renderer the result is null; findFont then finds nothing and setText falls back to its
// white picture.
FontData* layerFonts(StillFrameData& layer)
{
    RenderCore* const render = layer.renderCore();
    return render ? &render->fonts() : nullptr;
}

CurrentTime layerTime(StillFrameData& layer)
{
    StillFrameHost* const host = layer.host();
    return host ? host->currentTime() : CurrentTime();
}

} // namespace

void attachToPointer(StillFrameData& layer, StillFrameScriptDataItem& item)
{
    const StillFrameHost* const host = layer.host();
    item.clearAttachment();
    // Without a host the pointer counts as being at (0, 0).
    item.attachPointer(host ? host->cursorX() : 0.0f, host ? host->cursorY() : 0.0f);
}

void releaseAttachment(StillFrameData&, StillFrameScriptDataItem& item)
{
    item.clearAttachment();
}

bool attachToParent(StillFrameData&, StillFrameScriptDataItem& item, StillFrameScriptDataItem& parent)
{
    // An item is refused as its own parent before any attachment is tried.
    return &item != &parent && item.attachImage(&parent);
}

bool setText(StillFrameData& layer, StillFrameScriptDataItem& item, const ScriptVariable& text, const char* font,
    float size)
{
    return item.text.setTextFromVariable(item, layerFonts(layer), &text, size, font);
}

// Only stores the value, which setText reads when it builds its layout request; glyphs already
// laid out do not move.
void setTextHeight(StillFrameScriptDataItem& item, float height)
{
    item.text.boxHeight = height;
}

bool setStyle(StillFrameData& layer, StillFrameScriptDataItem& item, const char* style)
{
    VariablesCore* const variables = variablesCore();
    const ScriptVariable* const globals = variables ? variables->globals().root() : nullptr;
    return setItemStyle(item, layerFonts(layer), globals, style, &layer);
}

// A new effect is placed at the item's middle, (100, 50) for a 200 by 100 item, so a position of
// its own must be set afterwards. Replacing an effect also drops its mask and its ties to item
// effects; asking for the same name in any case changes nothing.
bool setParticle(StillFrameData& layer, StillFrameScriptDataItem& item, const char* name)
{
    return item.particles.set(layer, item, name);
}

// False without an effect. Unpausing also clears the layers, so even an effect already playing
// starts afresh.
bool pauseParticle(StillFrameData& layer, StillFrameScriptDataItem& item, bool paused)
{
    return item.particles.pause(paused, layerTime(layer));
}

// The position counts from the item's top left corner, and a coordinate not given keeps its value.
void setParticlePosition(StillFrameScriptDataItem& item, bool hasX, float x, bool hasY, float y)
{
    if (hasX)
        item.particles.x = x;
    if (hasY)
        item.particles.y = y;
}

// Takes effect the next time points are emitted from the mask, as the emission factor.
void setParticleMaskPower(StillFrameScriptDataItem& item, float power)
{
    item.particles.maskPower = power;
}

bool loadParticleMask(StillFrameScriptDataItem& item, const char* image)
{
    return item.loadParticleMask(image);
}

// Tying an effect to play removes its tie to pause, and the reverse. An unknown name is logged and
// gives false.
bool setParticleEffect(StillFrameScriptDataItem& item, const char* effectName, bool play)
{
    return item.particles.setEffect(effectName, play, item.name());
}

// The particles draw in the pass equal to this order, which may differ from the item's own.
void setParticleOrder(StillFrameScriptDataItem& item, int32_t order)
{
    item.particles.order = order;
}

bool setupScroll(StillFrameData& layer, StillFrameScriptDataItem& item, const char* x, const char* y,
    const char* xy)
{
    return item.scroll.setup(layer, item, x, y, xy);
}

} // namespace kv::loader_calls
