/*
 * Draws the glyphs of a TrueType font into an atlas of equal cells and records where each one lies
 * and how far it moves the pen. The codes of all ranges are first listed in glyph order, then
 * measured to find one cell size, and only then can the atlas size be chosen and the glyphs
 * rendered. Range, glyph and cell numbers all follow that one list, shifted by one for the empty
 * glyph 0.
 */
#include "kvfont/TrueTypeRasterizer.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace kv {
namespace {

// Texels between cells, so that filtering never reaches a neighbour.
constexpr int32_t CELL_PADDING = 2;
// The error text for a font that does not fit names this size too, so change both together.
constexpr int32_t MAX_ATLAS_SIDE = 4096;
constexpr int32_t MAX_RANGE_CODES = 0x10000;

// One deleter serves both handle types; the overload is picked by the pointer's type.
struct FreeTypeDeleter {
    void operator()(FT_Library library) const { FT_Done_FreeType(library); }
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using Library = std::unique_ptr<std::remove_pointer_t<FT_Library>, FreeTypeDeleter>;
using Face = std::unique_ptr<std::remove_pointer_t<FT_Face>, FreeTypeDeleter>;

// FreeType gives these lengths in 26.6 fixed point, 64 units a pixel: 640 is 10 pixels.
float pixels(FT_Pos value)
{
    return static_cast<float>(value) / 64.0f;
}

int32_t nextPowerOfTwo(int32_t value)
{
    int32_t power = 1;
    while (power < value)
        power *= 2;
    return power;
}

// Cells fill the atlas row by row, `columns` of them in each.
struct Layout {
    int32_t width = 0;
    int32_t height = 0;
    int32_t columns = 0;
};

// The smallest square-ish power-of-two atlas that holds `cells` cells.
bool chooseAtlas(int32_t cells, int32_t pitchX, int32_t pitchY, Layout& layout)
{
    // For 96 cells of pitch 18 x 22, width 64 needs height 1024 and width 128 needs 512, both
    // taller than wide; width 256 holds 14 columns and 7 rows, 154 texels rounded up to 256, and
    // is taken.
    for (int32_t width = 64; width <= MAX_ATLAS_SIDE; width *= 2) {
        const int32_t columns = width / pitchX;
        // A cell wider than this width would make the row count divide by zero.
        if (columns == 0)
            continue;
        const int32_t rows = (cells + columns - 1) / columns;
        const int32_t height = nextPowerOfTwo(rows * pitchY);
        if (height <= width) {
            layout = {width, height, columns};
            return true;
        }
    }
    return false;
}

} // namespace

bool rasterizeTrueType(const TrueTypeRequest& request, FontMetricsImage& metrics, ImageBuffer& atlas,
    std::string& error)
{
    FT_Library rawLibrary = nullptr;
    if (FT_Init_FreeType(&rawLibrary) != 0) {
        error = "FreeType could not start";
        return false;
    }
    // Declared before the face so that it is destroyed after it: FT_Done_FreeType also frees the
    // faces still open, and FT_Done_Face must not follow it.
    const Library library(rawLibrary);
    FT_Face rawFace = nullptr;
    if (FT_New_Face(rawLibrary, request.file.c_str(), 0, &rawFace) != 0) {
        error = "can't read the TrueType font [" + request.file + "]";
        return false;
    }
    const Face face(rawFace);
    if (request.pixelSize <= 0 || request.pixelSize > 256 ||
        FT_Set_Pixel_Sizes(rawFace, 0, static_cast<FT_UInt>(request.pixelSize)) != 0) {
        error = "the pixel size must be 1 to 256";
        return false;
    }
    std::vector<int32_t> codes;
    metrics = {};
    for (const auto& [first, last] : request.ranges) {
        // The first two tests keep the subtraction from overflowing. A range of one code, first
        // equal to last, passes.
        if (first < 0 || last < first || last - first >= MAX_RANGE_CODES) {
            error = "a range must run from a code to a larger one";
            return false;
        }
        // The list's length so far, plus one for glyph 0: 32-126 starts at glyph 1 and, with its
        // 95 codes, a following 160-255 starts at glyph 96.
        metrics.ranges.push_back({first, last, static_cast<int32_t>(codes.size()) + 1});
        for (int32_t code = first; code <= last; ++code)
            codes.push_back(code);
    }

    // The cell: the line's ascent and descent high, the widest glyph wide.
    const int32_t ascent = static_cast<int32_t>(std::ceil(pixels(rawFace->size->metrics.ascender)));
    // The descender is negative below the baseline, hence the sign: -3.5 pixels becomes 4.
    const int32_t descent = static_cast<int32_t>(std::ceil(-pixels(rawFace->size->metrics.descender)));
    const int32_t cellHeight = std::max(1, ascent + descent);
    int32_t cellWidth = 1;
    // This pass loads without rendering. The extra texel leaves room for ink that starts between
    // pixels: 9.5 wide from 0.75 ends at 10.25 and touches 11 columns.
    for (const int32_t code : codes) {
        if (FT_Load_Char(rawFace, static_cast<FT_ULong>(code), FT_LOAD_DEFAULT) == 0)
            cellWidth = std::max(cellWidth, static_cast<int32_t>(std::ceil(pixels(rawFace->glyph->metrics.width))) + 1);
    }
    metrics.cellWidth = static_cast<float>(cellWidth);
    metrics.cellHeight = static_cast<float>(cellHeight);
    // What the font's line height adds to the cell, or 0 when the cell is already as high.
    metrics.lineGap = std::max(0.0f, std::round(pixels(rawFace->size->metrics.height)) - static_cast<float>(cellHeight));

    const int32_t pitchX = cellWidth + CELL_PADDING;
    const int32_t pitchY = cellHeight + CELL_PADDING;
    const int32_t cells = static_cast<int32_t>(codes.size()) + 1;
    Layout layout;
    if (!chooseAtlas(cells, pitchX, pitchY, layout)) {
        error = "the glyphs do not fit a 4096 x 4096 atlas";
        return false;
    }
    if (!atlas.allocate(layout.width, layout.height, true)) {
        error = "no memory for the atlas";
        return false;
    }
    // Colour is white even where nothing is drawn, so filtering at a glyph's edge blends alpha
    // alone; the glyph loop below writes only the alpha byte.
    for (int32_t y = 0; y < layout.height; ++y) {
        uint8_t* pixel = atlas.row(y);
        for (int32_t x = 0; x < layout.width; ++x, pixel += 4) {
            std::memset(pixel, 0xFF, 3);
            pixel[3] = 0;
        }
    }

    // Half the padding goes before each cell. The rectangle covers the whole cell, not just the
    // ink, so all glyphs have the same size in the texture.
    const auto cellGlyph = [&](int32_t index, int32_t& cellX, int32_t& cellY) {
        cellX = (index % layout.columns) * pitchX + CELL_PADDING / 2;
        cellY = (index / layout.columns) * pitchY + CELL_PADDING / 2;
        FontGlyphMetrics glyph;
        glyph.left = static_cast<float>(cellX) / static_cast<float>(layout.width);
        glyph.top = static_cast<float>(cellY) / static_cast<float>(layout.height);
        glyph.right = static_cast<float>(cellX + cellWidth) / static_cast<float>(layout.width);
        glyph.bottom = static_cast<float>(cellY + cellHeight) / static_cast<float>(layout.height);
        return glyph;
    };
    int32_t cellX = 0;
    int32_t cellY = 0;
    metrics.glyphs.push_back(cellGlyph(0, cellX, cellY));
    for (size_t i = 0; i < codes.size(); ++i) {
        FontGlyphMetrics glyph = cellGlyph(static_cast<int32_t>(i) + 1, cellX, cellY);
        if (FT_Load_Char(rawFace, static_cast<FT_ULong>(codes[i]), FT_LOAD_RENDER) != 0) {
            // A glyph that fails to load still takes its place, with advance 0, or every later
            // glyph would be off by one from its range.
            metrics.glyphs.push_back(glyph);
            continue;
        }
        const FT_GlyphSlot slot = rawFace->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        glyph.advance = pixels(slot->advance.x);
        // The ink is drawn from the cell's left edge, so the offset from the pen is kept here and
        // not in the atlas.
        glyph.bearing = static_cast<float>(slot->bitmap_left);
        glyph.extent = static_cast<float>(slot->bitmap_left + static_cast<int32_t>(bitmap.width));
        // The bitmap sits on the baseline, `ascent` below the cell's top.
        const int32_t top = ascent - slot->bitmap_top;
        for (int32_t y = 0; y < static_cast<int32_t>(bitmap.rows); ++y) {
            const int32_t atlasY = cellY + top + y;
            // Rows above or below the cell are dropped, as they would land in a neighbouring cell
            // or outside the atlas.
            if (top + y < 0 || top + y >= cellHeight)
                continue;
            // Rows are `pitch` bytes apart, which need not equal the bitmap's width.
            const uint8_t* source = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
            uint8_t* target = atlas.row(atlasY);
            for (int32_t x = 0; x < static_cast<int32_t>(bitmap.width) && x < cellWidth; ++x) {
                // Monochrome bitmaps pack 8 pixels a byte, leftmost in the highest bit: x = 10 is
                // byte 1 shifted right by 5, and the bit becomes 0 or 255.
                const uint8_t coverage = bitmap.pixel_mode == FT_PIXEL_MODE_MONO
                    ? ((source[x / 8] >> (7 - x % 8)) & 1) * 255
                    : source[x];
                target[static_cast<size_t>(cellX + x) * 4 + 3] = coverage;
            }
        }
        metrics.glyphs.push_back(glyph);
    }
    return true;
}

} // namespace kv
