// Item text: laying out 200 texts of 80 characters (words of varied length,
// a few line breaks) in a font of 95 glyphs, wrapped at 300 units and
// centred, as a screen of labels does when it is built.
#include "core/resource/KvFontHandler.h"
#include "core/stream/MemoryStream.h"
#include "kvfont/FontMetricsWriter.h"
#include "ui/FontMetrics.h"
#include "ui/StillFrameTextLayout.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace kv;

// Makes a font and a fixed set of random texts up front, then times layoutText over the whole set.
// The font is written to a memory stream and read back through KvFontHandler, so no font file is
// needed. One glyph vector and one result are reused for every call.
constexpr int32_t TEXT_COUNT = 200;
constexpr size_t TEXT_LENGTH = 80;

std::unique_ptr<KvFontHandler> readFont()
{
    MemoryStream file;
    // The stream has to go back to its start, or create() would begin reading where the header
    // ended.
    if (writeFontHeader(file, fontHeaderOf(simpleTestFont(10.0f, 20.0f))) < 0 || file.setPosition(0) != 0)
        return nullptr;
    std::unique_ptr<KvFontHandler> font;
    return KvFontHandler::create(file, font) < 0 ? nullptr : std::move(font);
}

std::vector<std::u16string> texts()
{
    // The fixed seed gives the same texts on every run with one standard library; the
    // distributions may map the engine's numbers differently in another.
    std::mt19937 random(1954);
    std::uniform_int_distribution<int> letter('a', 'z');
    std::uniform_int_distribution<int> wordLength(2, 9);
    std::vector<std::u16string> made;
    for (int32_t i = 0; i < TEXT_COUNT; ++i) {
        std::u16string text;
        while (text.size() < TEXT_LENGTH) {
            for (int length = wordLength(random); length > 0; --length)
                text.push_back(static_cast<char16_t>(letter(random)));
            // The size is taken before the separator is added: a word ending at 38 characters
            // gives 38 % 37 = 1 and a line break, one ending at 40 gives 3 and a space.
            text.push_back(text.size() % 37 < 2 ? u'\n' : u' ');
        }
        // The last word and its separator can overshoot to 89 characters, so the text is cut,
        // perhaps inside a word.
        text.resize(TEXT_LENGTH);
        made.push_back(std::move(text));
    }
    return made;
}

void BM_LayOut200TextsOf80Characters(benchmark::State& state)
{
    const std::unique_ptr<KvFontHandler> font = readFont();
    if (!font) {
        state.SkipWithError("no font");
        return;
    }
    const FontMetrics metrics(*font);
    const std::vector<std::u16string> all = texts();
    TextLayoutRequest request;
    // A raw pointer, so metrics must outlive the request.
    request.font = &metrics;
    request.align = TEXT_ALIGN_CENTER;
    request.width = 300;
    std::vector<StillFrameItemImage> glyphs;
    TextLayoutResult result;
    int64_t lines = 0;
    for (auto _ : state) {
        for (const std::u16string& text : all) {
            if (!layoutText(std::u16string_view(text), request, glyphs, result)) {
                state.SkipWithError("layout failed");
                return;
            }
            lines += result.lines;
            benchmark::DoNotOptimize(glyphs.data());
        }
    }
    // lines has summed every pass, so it is divided by passes times texts to give the mean for one
    // text.
    state.counters["lines/text"] = static_cast<double>(lines) / static_cast<double>(state.iterations() * TEXT_COUNT);
    state.SetItemsProcessed(state.iterations() * TEXT_COUNT);
}
BENCHMARK(BM_LayOut200TextsOf80Characters);

} // namespace
