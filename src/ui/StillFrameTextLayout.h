// Lays a text out in a font: tokens (words, blank runs, tabs, line breaks),
// lines broken to the layout width, and one glyph quad per character in the
// item's unit square (x and y from -0.5 to 0.5), aligned per line.
#pragma once

#include "render/pass/batch/StillFrameDrawItem.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace kv {

class FontMetrics;

enum TextAlign : int32_t {
    TEXT_ALIGN_LEFT = 0,
    TEXT_ALIGN_RIGHT = 1,
    TEXT_ALIGN_CENTER = 2,
    TEXT_ALIGN_JUSTIFY = 3,
    // A missing or unknown alignment name: laid out like left.
    TEXT_ALIGN_UNKNOWN = 5,
};

struct TextLayoutRequest {
    // None fails the layout.
    const FontMetrics* font = nullptr;
    int32_t align = TEXT_ALIGN_LEFT;
    // In font units; above 1,024 it is 1,024, and 0 takes the text's own width.
    int32_t width = 0;
    float size = 1.0f;
    // Whether lines break where a word no longer fits.
    bool wrap = true;
    // The item's text box height; 0 places the text from the top.
    float boxHeight = 0.0f;
};

struct TextLayoutResult {
    // Lines x (cell height + line gap) x size: the item's new height.
    float height = 0.0f;
    // The layout width in font units: the item's new width.
    float measuredWidth = 0.0f;
    // The last line's width in font units.
    float lastLineWidth = 0.0f;
    int32_t lines = 0;
    int32_t tokens = 0;
};

// Fills `glyphs` (one entry per character; line breaks leave zeroed
// entries at the end). False, logged, without a font, without glyphs in the
// font, or when the text has no width to scale by.
[[nodiscard]] bool layoutText(std::u16string_view text, const TextLayoutRequest& request,
    std::vector<StillFrameItemImage>& glyphs, TextLayoutResult& result);
// 8-bit text: bytes are signed, so bytes above 127 take glyph 0.
[[nodiscard]] bool layoutText(std::string_view text, const TextLayoutRequest& request,
    std::vector<StillFrameItemImage>& glyphs, TextLayoutResult& result);

} // namespace kv
