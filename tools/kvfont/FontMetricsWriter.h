// Font headers from metrics: the cell size and line gap, the glyphs and the
// code ranges, stored field by field as the text layout reads them. Tests
// make small fonts of chosen advances with it; kvfont --ttf fills it from a
// rasterized TrueType font.
#pragma once

#include "kvfont/FontHeaderWriter.h"

#include <cstdint>
#include <vector>

namespace kv {

struct FontGlyphMetrics {
    // The glyph's rectangle in the font's texture, 0 to 1.
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
    float advance = 0.0f;
    // How far the ink reaches from the pen position.
    float extent = 0.0f;
    float bearing = 0.0f;
};

struct FontCodeRange {
    int32_t firstCode = 0;
    int32_t lastCode = 0;
    int32_t firstGlyph = 0;
};

struct FontMetricsImage {
    float cellWidth = 0.0f;
    float cellHeight = 0.0f;
    float lineGap = 0.0f;
    std::vector<FontGlyphMetrics> glyphs;
    std::vector<FontCodeRange> ranges;
};

FontHeaderImage fontHeaderOf(const FontMetricsImage& metrics);

// A test font: cell height 20, line gap 4, cell width 16; glyph 0 is empty
// (advance 0), codes 32..126 are glyphs 1..95 with advance `advance` and
// extent advance + 2, and `wideAdvance` for 'W'.
FontMetricsImage simpleTestFont(float advance = 10.0f, float wideAdvance = 20.0f);

} // namespace kv
