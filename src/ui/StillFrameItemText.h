// The text of an item: what was set (8-bit or UTF-16, never both), the font
// and size it is laid out in, and the values the layout left. The glyph
// quads themselves are the item's `glyphs`, which the draw record carries.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kv {

class FontData;
class KvFontHandler;
class ScriptVariable;
class StillFrameData;
class StillFrameScriptDataItem;

struct StillFrameItemText {
    static constexpr uint32_t FLAG_AUTO_WIDTH = 0x1;
    static constexpr const char* DEFAULT_FONT = "console";
    static constexpr size_t FONT_NAME_LIMIT = 127;
    static constexpr size_t STYLE_NAME_LIMIT = 127;

    // A scale on the font's own units.
    float fontSize = 1.0f;
    // May end in an alignment: "console.center".
    std::string fontName = DEFAULT_FONT;
    std::string narrow;
    std::u16string wide;
    bool hasNarrow = false;
    bool hasWide = false;
    // FLAG_AUTO_WIDTH: every text takes its own width.
    uint32_t flags = 0;
    // The width the last layout used, in font units.
    float measuredWidth = 0.0f;
    // The last line's width times the font size.
    float lastLineWidth = 0.0f;
    // Whether wide text breaks where a word no longer fits.
    bool wrap = true;
    // The height the text is placed in (0: from the top).
    float boxHeight = 0.0f;
    // The style last applied ("group.sub", maybe with "#variant").
    std::string styleName;

    bool autoWidth() const { return (flags & FLAG_AUTO_WIDTH) != 0; }
    void setAutoWidth(bool on) { flags = on ? flags | FLAG_AUTO_WIDTH : flags & ~FLAG_AUTO_WIDTH; }
    // Both copies gone (the glyphs and the picture are the item's to drop).
    void clearCopies()
    {
        narrow.clear();
        wide.clear();
        hasNarrow = hasWide = false;
    }
    void reset()
    {
        clearCopies();
        fontSize = 1.0f;
        fontName = DEFAULT_FONT;
        wrap = true;
    }

    // Lays out a text on `item` (whose record this is) in the fonts of
    // `fonts`. A size of 0 or less keeps the size, an empty or null font
    // name the font. Both texts null: false (logged), the text cleared. A
    // font that cannot be found or laid out in shows "ProcWhiteMap" instead
    // of glyphs; the result is then whether that picture could be shown.
    [[nodiscard]] bool setText(StillFrameScriptDataItem& item, FontData* fonts, const char16_t* wideText,
        const char* narrowText, float size, const char* font);
    // The cell's value as UTF-16 text; a null cell is refused (logged).
    [[nodiscard]] bool setTextFromVariable(StillFrameScriptDataItem& item, FontData* fonts,
        const ScriptVariable* cell, float size, const char* font);
    // UTF-8 text; invalid sequences show U+FFFD, and a text beyond 999
    // UTF-16 units is cut at the last whole character that fits.
    [[nodiscard]] bool setTextUtf8(StillFrameScriptDataItem& item, FontData* fonts, std::string_view utf8);
    // Glyphs, both copies and the item's picture let go.
    void clear(StillFrameScriptDataItem& item);
};

// The fonts of the renderer the layer draws through; none without one.
FontData* layerFonts(StillFrameData* layer);

// The font of that name, its header loaded; none (logged) when it has no
// header file or the header cannot be read.
const KvFontHandler* findFont(FontData* fonts, std::string_view name);

} // namespace kv
