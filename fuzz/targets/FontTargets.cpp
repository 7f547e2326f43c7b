// Font headers (.font4), and a text laid out in every font that reads.
#include "FuzzInput.h"
#include "FuzzTargets.h"

#include "core/resource/KvFontHandler.h"
#include "ui/FontMetrics.h"
#include "ui/StillFrameTextLayout.h"

namespace kv::fuzz {
namespace {

// Words, blanks, both kinds of tab and line break, and characters beyond
// any range, in each alignment, wrapped or not, at the natural width and a
// narrow one.
void layOutTexts(const KvFontHandler& font)
{
    const FontMetrics metrics(font);
    const std::u16string_view wide = u"Bellmoray \u00e9\t\u0416 x\\t y\nend\\n of  text \U0001F642";
    const std::string_view narrow = "Bellmoray\t\xe9 x\\n y\\t  z\n";
    std::vector<StillFrameItemImage> glyphs;
    TextLayoutResult result;
    for (const int32_t align : {TEXT_ALIGN_LEFT, TEXT_ALIGN_CENTER, TEXT_ALIGN_JUSTIFY}) {
        for (const int32_t width : {0, 40, 5000}) {
            TextLayoutRequest request;
            request.font = &metrics;
            request.align = align;
            request.width = width;
            request.size = 1.5f;
            request.wrap = width != 40;
            request.boxHeight = width == 40 ? 30.0f : 0.0f;
            (void)layoutText(wide, request, glyphs, result);
            (void)layoutText(narrow, request, glyphs, result);
        }
    }
}

} // namespace

void fuzzFontHeader(std::span<const uint8_t> bytes)
{
    FuzzInput input(bytes);
    MemoryStream stream = input.stream();
    std::unique_ptr<KvFontHandler> font;
    if (KvFontHandler::create(stream, font) < 0 || !font)
        return;
    layOutTexts(*font);
    font->releaseHeader("fuzz");
}

} // namespace kv::fuzz
