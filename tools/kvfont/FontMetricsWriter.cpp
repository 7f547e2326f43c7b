/*
 * Turns font metrics into the records of a font header and builds a small fixed font for tests.
 * fontHeaderOf keeps the float bits unchanged in the int32 header values and copies each glyph and
 * range into a zeroed record of fixed size. simpleTestFont only fills metrics, so its result still
 * has to go through fontHeaderOf before it can be written.
 */
#include "kvfont/FontMetricsWriter.h"

#include <bit>
#include <cstring>

namespace kv {
namespace {

template <size_t N, typename T>
void put(std::array<uint8_t, N>& record, size_t offset, T value)
{
    static_assert(sizeof(T) == 4);
    std::memcpy(record.data() + offset, &value, sizeof(value));
}

} // namespace

FontHeaderImage fontHeaderOf(const FontMetricsImage& metrics)
{
    FontHeaderImage image;
    image.value2 = std::bit_cast<int32_t>(metrics.cellWidth);
    image.value3 = std::bit_cast<int32_t>(metrics.cellHeight);
    image.value4 = std::bit_cast<int32_t>(metrics.lineGap);
    for (const FontGlyphMetrics& glyph : metrics.glyphs) {
        // Seven 4-byte fields end at byte 28; the zero fill settles the last 4 bytes.
        std::array<uint8_t, 32> record {};
        put(record, 0, glyph.left);
        put(record, 4, glyph.top);
        put(record, 8, glyph.right);
        put(record, 12, glyph.bottom);
        put(record, 16, glyph.advance);
        put(record, 20, glyph.extent);
        put(record, 24, glyph.bearing);
        image.records32.push_back(record);
    }
    for (const FontCodeRange& range : metrics.ranges) {
        std::array<uint8_t, 16> record {};
        put(record, 0, range.firstCode);
        put(record, 4, range.lastCode);
        put(record, 8, range.firstGlyph);
        image.records16.push_back(record);
    }
    return image;
}

FontMetricsImage simpleTestFont(float advance, float wideAdvance)
{
    FontMetricsImage font;
    font.cellWidth = 16.0f;
    font.cellHeight = 20.0f;
    font.lineGap = 4.0f;
    // Glyph 0 goes in first so that code 32 becomes glyph 1, as the range below states.
    font.glyphs.push_back({});
    for (int32_t code = 32; code <= 126; ++code) {
        FontGlyphMetrics glyph;
        const int32_t cell = code - 32;
        // 'W' is code 87, so cell 55: column 7 and row 3, left 0.4375 and top 0.375.
        glyph.left = static_cast<float>(cell % 16) / 16.0f;
        glyph.top = static_cast<float>(cell / 16) / 8.0f;
        glyph.right = glyph.left + 1.0f / 16.0f;
        glyph.bottom = glyph.top + 1.0f / 8.0f;
        glyph.advance = code == 'W' ? wideAdvance : advance;
        glyph.extent = glyph.advance + 2.0f;
        glyph.bearing = 1.0f;
        font.glyphs.push_back(glyph);
    }
    font.ranges.push_back({32, 126, 1});
    return font;
}

} // namespace kv
