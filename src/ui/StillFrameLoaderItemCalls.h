// What the variable loader asks of an item beyond its plain fields: text,
// text styles, attachments, particles and scroll controllers. Each call
// answers whether it took effect; the loader reports a refusal in its own
// words.
#pragma once

#include <cstdint>

namespace kv {

class ScriptVariable;
class StillFrameData;
class StillFrameScriptDataItem;

namespace loader_calls {

// The item follows the pointer; the attachment offset is left to the caller.
void attachToPointer(StillFrameData& layer, StillFrameScriptDataItem& item);
// The item no longer follows anything.
void releaseAttachment(StillFrameData& layer, StillFrameScriptDataItem& item);
// The item follows the parent, keeping its present offset from it.
bool attachToParent(StillFrameData& layer, StillFrameScriptDataItem& item, StillFrameScriptDataItem& parent);

// The text of the localised cell in the font ("name" with an optional
// alignment suffix) at the size.
bool setText(StillFrameData& layer, StillFrameScriptDataItem& item, const ScriptVariable& text, const char* font,
    float size);
// The height of one line of text, in virtual-screen units.
void setTextHeight(StillFrameScriptDataItem& item, float height);
// The style "group.sub" from the global variables' text styles.
bool setStyle(StillFrameData& layer, StillFrameScriptDataItem& item, const char* style);

// The particle effect by name; the empty name removes it.
bool setParticle(StillFrameData& layer, StillFrameScriptDataItem& item, const char* name);
bool pauseParticle(StillFrameData& layer, StillFrameScriptDataItem& item, bool paused);
void setParticlePosition(StillFrameScriptDataItem& item, bool hasX, float x, bool hasY, float y);
void setParticleMaskPower(StillFrameScriptDataItem& item, float power);
bool loadParticleMask(StillFrameScriptDataItem& item, const char* image);
// The item effect, by its text name in any case ("show"), during which the
// particle plays (true) or pauses.
bool setParticleEffect(StillFrameScriptDataItem& item, const char* effectName, bool play);
void setParticleOrder(StillFrameScriptDataItem& item, int32_t order);

// The items that scroll the item; empty names leave that direction alone.
bool setupScroll(StillFrameData& layer, StillFrameScriptDataItem& item, const char* x, const char* y,
    const char* xy);

} // namespace loader_calls
} // namespace kv
