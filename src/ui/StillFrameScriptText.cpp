/*
 * Binds the text side of an item to scripts: plain, Variable and UTF-8 texts, styles, and the
 * switches for width and wrapping. Each text or style call fetches the fonts of the layer that
 * core holds at that moment and passes them with the item to the layout code. Styles also need the
 * script table `globals`, which is looked up anew on each call. The lambdas keep a reference to
 * core, so core must outlive the script class.
 */
#include "ui/StillFrameScriptText.h"

#include "core/resource/FontData.h"
#include "core/script/bind/ClassBuilder.h"
#include "core/script/bind/ObjectHeader.h"
#include "core/variables/ScriptVariable.h"
#include "ui/StillFrameCore.h"
#include "ui/StillFrameData.h"
#include "ui/StillFrameTextStyle.h"

namespace kv {
namespace {

using Item = StillFrameScriptDataItem;

// Asked for on each call rather than stored, so a text set after the layer changes uses the new
// layer's fonts. A null layer is passed on as it is, for layerFonts to deal with.
FontData* fontsOf(StillFrameCore& core)
{
    return kv::layerFonts(core.data());
}

// The script global `globals`, the root of the game's global variables;
// none when scripts have no such cell.
const ScriptVariable* scriptGlobals(lua_State* L)
{
    // Without a binding on this Lua state no object type can be recognised, so this leaves before
    // anything is pushed.
    const bind::Binding* binding = bind::Binding::find(L);
    if (!binding)
        return nullptr;
    // Pushes exactly one value, nil when the global does not exist; the single lua_pop below
    // balances it whether or not the match succeeds.
    lua_getfield(L, LUA_GLOBALSINDEX, "globals");
    const int index = lua_gettop(L);
    void* object = nullptr;
    // The type is matched before the object is fetched, and a failure of either sets the pointer
    // back to null, so the cast below only meets a ScriptVariable or null.
    if (bind::matchObject(L, index, *binding, bind::typeIdOf<ScriptVariable>()) == bind::NO_MATCH ||
        bind::fetchObject(L, index, *binding, bind::typeIdOf<ScriptVariable>(), object) != bind::FETCH_OK)
        object = nullptr;
    lua_pop(L, 1);
    return static_cast<const ScriptVariable*>(object);
}

} // namespace

void addItemTextMembers(bind::ClassBuilder<Item>& image, StillFrameCore& core)
{
    // setText and setStyle are registered several times under one name, told apart by their
    // parameters.
    image
        .method("setText",
            [&core](Item& item, const char* text) {
                // The size -1 and the empty font name mean "keep what the item has", the same
                // values a script may pass to the longer form.
                return item.text.setText(item, fontsOf(core), nullptr, text, -1.0f, "");
            },
            "Shows the text in its font and size; a line feed or \"\\n \" breaks a line, a tab or \"\\t \" is "
            "eight blanks; long lines wrap at its width. Without the font it shows a white square (still true).")
        .method("setText",
            [&core](Item& item, const char* text, float size, const char* font) {
                return item.text.setText(item, fontsOf(core), nullptr, text, size, font);
            },
            "As setText, in that size (0 or less keeps it) and font (\"\" keeps it); the font name may end in "
            "\".left\", \".right\", \".center\" or \".align\" (both edges).")
        .method("setText",
            [&core](Item& item, const ScriptVariable* cell) {
                return item.text.setTextFromVariable(item, fontsOf(core), cell, -1.0f, "");
            },
            "Shows a Variable's value as text (localized texts keep their characters).")
        .method("setText",
            [&core](Item& item, const ScriptVariable* cell, float size, const char* font) {
                return item.text.setTextFromVariable(item, fontsOf(core), cell, size, font);
            },
            "Shows a Variable's value as text in that size and font.")
        .method("setTextUTF8",
            [&core](Item& item, std::string_view text) {
                return item.text.setTextUtf8(item, fontsOf(core), text);
            },
            "Shows UTF-8 text (at most 999 UTF-16 units; a longer one is cut at a whole character, broken "
            "bytes show as a replacement character).")
        .method("textWidth", [](const Item& item) { return item.text.lastLineWidth; },
            "The width of its text's last line, times the font size.")
        .method("setStyle",
            [&core](Item& item, lua_State* L, const char* style) {
                // The layer goes along besides the fonts because a style may also name a particle
                // effect.
                return setItemStyle(item, fontsOf(core), scriptGlobals(L), style, core.data());
            },
            "Applies the text style \"group.sub\" (the row sub of the table globals.style.text.group: size, "
            "font, hex, r, g, b, a, shadow, shex, sx, sy, sw, sh; without text particle, and with a particle "
            "particle_pause, particle_power, particle_mask, particle_play_effect, particle_pause_effect); \"#v\" takes the variant sub#v of its "
            "style, quietly false when missing, and \"#\" returns to the base style.")
        .method("setStyle",
            [&core](Item& item) { return setItemStyle(item, fontsOf(core), nullptr, nullptr); },
            "Forgets its style; true.")
        .property("auto", [](const Item& item) { return item.text.autoWidth(); },
            [](Item& item, bool on) { item.text.setAutoWidth(on); },
            "Whether each text takes its own width rather than the item's (false at first).")
        .property("textAutoHeight", [](const Item& item) { return item.text.wrap; },
            [](Item& item, bool on) { item.text.wrap = on; },
            "Whether UTF-16 text breaks where a word no longer fits (true at first); 8-bit text always does.");
}

} // namespace kv
