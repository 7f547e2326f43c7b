/*
 * Decodes font metrics out of the header's raw byte records. The constructor copies the three cell
 * values, while glyph and range go back to the font's tables on each call, so the KvFontHandler
 * has to outlive this object. For a character's metrics, its code goes through glyphIndex and the
 * result to glyph.
 */
#include "ui/FontMetrics.h"

#include <bit>
#include <cstring>

namespace kv {
namespace {

// Copies the bytes, since a byte array isn't sure to be aligned for T. `offset` isn't checked:
// offset + 4 must stay within N.
template <typename T, size_t N>
T fieldAt(const uint8_t (&bytes)[N], size_t offset)
{
    static_assert(sizeof(T) == 4);
    T value;
    std::memcpy(&value, bytes + offset, sizeof(value));
    return value;
}

} // namespace

FontMetrics::FontMetrics(const KvFontHandler& font)
    : font_(&font)
    , cellWidth_(std::bit_cast<float>(font.value2))
    , cellHeight_(std::bit_cast<float>(font.value3))
    , lineGap_(std::bit_cast<float>(font.value4))
{
}

FontGlyph FontMetrics::glyph(int32_t index) const
{
    const uint8_t(&bytes)[32] = font_->records32[index].bytes;
    FontGlyph glyph;
    glyph.left = fieldAt<float>(bytes, 0);
    glyph.top = fieldAt<float>(bytes, 4);
    glyph.right = fieldAt<float>(bytes, 8);
    glyph.bottom = fieldAt<float>(bytes, 12);
    glyph.advance = fieldAt<float>(bytes, 16);
    glyph.extent = fieldAt<float>(bytes, 20);
    glyph.bearing = fieldAt<float>(bytes, 24);
    return glyph;
}

FontRange FontMetrics::range(int32_t index) const
{
    const uint8_t(&bytes)[16] = font_->records16[index].bytes;
    FontRange range;
    range.firstCode = fieldAt<int32_t>(bytes, 0);
    range.lastCode = fieldAt<int32_t>(bytes, 4);
    range.firstGlyph = fieldAt<int32_t>(bytes, 8);
    return range;
}

int32_t FontMetrics::glyphIndex(int32_t code) const
{
    const int32_t ranges = rangeCount();
    for (int32_t i = 0; i < ranges; ++i) {
        const FontRange found = range(i);
        if (code < found.firstCode || code > found.lastCode)
            continue;
        // For codes 65 to 90 starting at glyph 10, code 67 gives 10 + 67 - 65 = 12. Stored values
        // could overflow 32 bits here.
        const int64_t index = static_cast<int64_t>(found.firstGlyph) + (static_cast<int64_t>(code) - found.firstCode);
        return index >= 0 && index < glyphCount() ? static_cast<int32_t>(index) : 0;
    }
    return 0;
}

} // namespace kv
