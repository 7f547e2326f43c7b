// Text styles: rows of the variable table "style.text.<group>" (one column
// per key, one row per sub-style, rows named by the first column's cells)
// that set an item's font, size, colour and shadow, or its particle effect. A style name is
// "group.sub", optionally with a variant "#v"; a name of just "#v" is a
// variant of the item's current style, and "#" returns to its base.
#pragma once

namespace kv {

class FontData;
class ScriptVariable;
class StillFrameData;
class StillFrameScriptDataItem;

// Applies the style to the item. A null name forgets the item's style
// (true). A variant that is missing answers false without a message; any
// other missing table or row is logged. `globals` is the root of the game's
// global variables (none: logged). An item without text takes the style's
// particle keys; `layer` (none: a particle is not made) is the item's own.
[[nodiscard]] bool setItemStyle(StillFrameScriptDataItem& item, FontData* fonts, const ScriptVariable* globals,
    const char* style, StillFrameData* layer = nullptr);

} // namespace kv
