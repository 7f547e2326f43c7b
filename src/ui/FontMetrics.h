// The metrics of one font, read from its header's raw tables: the cell
// size and line gap, the glyphs (where each lies in the font's texture, its
// advance, extent and left bearing) and the code ranges that map characters
// to glyphs. Font units are virtual-screen units at text size 1.
//
// The header is stored data: a range that points outside the glyph table
// maps to glyph 0 rather than past the table.
#pragma once

#include "core/resource/KvFontHandler.h"

#include <cstdint>

namespace kv {

struct FontGlyph {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
    float advance = 0.0f;
    float extent = 0.0f;
    float bearing = 0.0f;
};

struct FontRange {
    int32_t firstCode = 0;
    int32_t lastCode = 0;
    int32_t firstGlyph = 0;
};

class FontMetrics {
public:
    explicit FontMetrics(const KvFontHandler& font);

    float cellWidth() const { return cellWidth_; }
    float cellHeight() const { return cellHeight_; }
    float lineGap() const { return lineGap_; }
    int32_t glyphCount() const { return font_->records32.count(); }
    int32_t rangeCount() const { return font_->records16.count(); }
    // Glyph `index` of the table; callers keep it within glyphCount().
    FontGlyph glyph(int32_t index) const;
    FontRange range(int32_t index) const;
    // The glyph of a character: the first range holding it, in table order;
    // glyph 0 when no range holds it or its range points past the table.
    int32_t glyphIndex(int32_t code) const;

private:
    const KvFontHandler* font_;
    float cellWidth_ = 0.0f;
    float cellHeight_ = 0.0f;
    float lineGap_ = 0.0f;
};

} // namespace kv
