// kvfont --ttf on DejaVu Sans: the header's ranges and metrics as the text
// layout reads them, every glyph's ink inside its own cell of the atlas and
// nowhere else, and the refusals of ranges and files it cannot use.
#include "core/image/ImageBuffer.h"
#include "core/image/ImageFile.h"
#include "core/resource/KvFontHandler.h"
#include "core/stream/FileStream.h"
#include "platform/process/Process.h"
#include "support/TempDir.h"
#include "ui/FontMetrics.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace kv {
namespace {

constexpr const char* DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::string kvfontPath()
{
    // KV_TOOLS_DIR is set by the build, so the test runs the tool that was built along with it.
    return std::string(KV_TOOLS_DIR) + "/kvfont/kvfont";
}

int runKvfont(test::TempDir& dir, const std::vector<std::string>& arguments)
{
    return platform::runProgram(kvfontPath(), arguments, dir.file("output.txt"));
}

TEST(KvfontTrueType, GlyphsLieInTheirOwnCells)
{
    // The font belongs to the system and not to the tests, so a machine without it skips this test
    // instead of failing it.
    if (!std::filesystem::exists(DEJAVU))
        GTEST_SKIP() << "fonts-dejavu-core is not installed";
    test::TempDir dir;
    // The ranges include both ends: 32-126 holds 95 codes and 1024-1119 holds 96. The glyph
    // numbers checked below follow from these two counts.
    ASSERT_EQ(runKvfont(dir, {"--ttf", DEJAVU, "--size", "20", "--ranges", "32-126,1024-1119", "--name", "console",
                                 dir.file("console.font4")}),
        0)
        << dir.read("output.txt");

    const auto file = FileStream::openRead(dir.file("console.font4"));
    ASSERT_NE(file, nullptr);
    std::unique_ptr<KvFontHandler> font;
    ASSERT_GT(KvFontHandler::create(*file, font), 0);
    const FontMetrics metrics(*font);
    ASSERT_EQ(metrics.rangeCount(), 2);
    EXPECT_EQ(metrics.range(0).firstCode, 32);
    // Glyph 0 belongs to no range, so the first range starts at glyph 1 and the second at 1 + 95 =
    // 96, which makes 192 glyphs in all.
    EXPECT_EQ(metrics.range(0).firstGlyph, 1);
    EXPECT_EQ(metrics.range(1).firstCode, 1024);
    EXPECT_EQ(metrics.range(1).firstGlyph, 96);
    ASSERT_EQ(metrics.glyphCount(), 1 + 95 + 96);
    EXPECT_GE(metrics.cellHeight(), 20.0f);
    EXPECT_GT(metrics.cellWidth(), 0.0f);
    EXPECT_EQ(metrics.glyph(0).advance, 0.0f);
    // A wide letter must move the pen further than a narrow one, which shows that advances come
    // from the font and not from the shared cell width.
    EXPECT_GT(metrics.glyph(metrics.glyphIndex('W')).advance, metrics.glyph(metrics.glyphIndex('i')).advance);

    // The tool wrote the atlas as console.png beside the header, though only the header's path was
    // given.
    std::ifstream png(dir.file("console.png"), std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(png)), std::istreambuf_iterator<char>());
    ImageBuffer atlas;
    ASSERT_TRUE(decodeImage(bytes.data(), bytes.size(), atlas, true));
    ASSERT_EQ(atlas.bytesPerPixel(), 4);
    const int32_t width = atlas.width();
    const int32_t height = atlas.height();
    // Holds for each atlas pixel the glyph whose cell covers it, or -1 for a pixel outside the
    // cells. It is filled from the header first and then compared with the ink found in the
    // picture.
    std::vector<int32_t> owner(static_cast<size_t>(width * height), -1);
    for (int32_t g = 0; g < metrics.glyphCount(); ++g) {
        const FontGlyph glyph = metrics.glyph(g);
        // Cell edges are stored as fractions of the atlas. Adding 0.5 before the cut rounds to the
        // nearest pixel; without it a product such as 19.9999 would become 19 and shift the cell's
        // edge.
        const int32_t x0 = static_cast<int32_t>(glyph.left * static_cast<float>(width) + 0.5f);
        const int32_t x1 = static_cast<int32_t>(glyph.right * static_cast<float>(width) + 0.5f);
        const int32_t y0 = static_cast<int32_t>(glyph.top * static_cast<float>(height) + 0.5f);
        const int32_t y1 = static_cast<int32_t>(glyph.bottom * static_cast<float>(height) + 0.5f);
        // Cells share one size whatever the width of the letter, so a wrong edge shows up here
        // before it can mislead the ink count.
        ASSERT_EQ(x1 - x0, static_cast<int32_t>(metrics.cellWidth())) << g;
        ASSERT_EQ(y1 - y0, static_cast<int32_t>(metrics.cellHeight())) << g;
        for (int32_t y = y0; y < y1; ++y)
            for (int32_t x = x0; x < x1; ++x)
                owner[static_cast<size_t>(y * width + x)] = g;
    }
    std::vector<int32_t> ink(static_cast<size_t>(metrics.glyphCount()), 0);
    int32_t stray = 0;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* row = atlas.row(y);
        for (int32_t x = 0; x < width; ++x) {
            // Alpha is the fourth byte of a pixel. Anything above zero counts as ink, so even the
            // faint edge of a smoothed letter must stay within its cell.
            const uint8_t alpha = row[x * 4 + 3];
            if (alpha == 0)
                continue;
            const int32_t g = owner[static_cast<size_t>(y * width + x)];
            // Ink outside the cells is only counted here, so a bad atlas gives one failure below
            // and not one for each pixel.
            if (g < 0)
                ++stray;
            else
                ++ink[static_cast<size_t>(g)];
        }
    }
    EXPECT_EQ(stray, 0);
    EXPECT_EQ(ink[0], 0) << "glyph 0 is empty";
    EXPECT_EQ(ink[static_cast<size_t>(metrics.glyphIndex(' '))], 0);
    // The codes come from both ranges: 0x416 is 1046 and 0x44F is 1103, two Cyrillic letters
    // within 1024-1119. Asking for more than ten pixels tells a drawn letter from a few specks.
    for (const int32_t code : {int32_t('A'), int32_t('g'), int32_t('@'), int32_t(0x416), int32_t(0x44F)})
        EXPECT_GT(ink[static_cast<size_t>(metrics.glyphIndex(code))], 10) << code;
}

TEST(KvfontTrueType, RangesAndFilesItCannotUseAreRefused)
{
    test::TempDir dir;
    // The status tells two kinds of refusal apart. Arguments that can be read but not used end
    // with 1, such as the reversed range 40-30 or the size 0; those that can't be read as a range
    // or number, such as "32" or "big", end with 2.
    const struct {
        std::vector<std::string> arguments;
        int status;
    } cases[] = {
        {{"--ttf", DEJAVU, "--ranges", "40-30", "out.font4"}, 1},
        {{"--ttf", DEJAVU, "--size", "0", "out.font4"}, 1},
        {{"--ttf", dir.file("missing.ttf"), "out.font4"}, 1},
        {{"--ttf", DEJAVU, "--ranges", "32", "out.font4"}, 2},
        {{"--ttf", DEJAVU, "--size", "big", "out.font4"}, 2},
    };
    // The last argument is the output name, so the one before it is the refused value: of the five
    // in the first row, index 3 is "40-30". It labels a failure.
    for (const auto& c : cases)
        EXPECT_EQ(runKvfont(dir, c.arguments), c.status) << c.arguments[c.arguments.size() - 2];
}

} // namespace
} // namespace kv
