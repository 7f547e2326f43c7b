// Item text: alignment names, tokens, line breaking, automatic width and
// height, UTF-8 text and the failures, laid out in a kvfont font of cell
// height 20, line gap 4, cell width 16, advance 10 ('W' 20), extent
// advance + 2 and bearing 1.
#include "ui/TextFontFixture.h"

#include "core/variables/ScriptVariable.h"
#include "ui/FontMetrics.h"
#include "ui/StillFrameTextLayout.h"
#include "render/resource/texture/TextureRef.h"

#include <gtest/gtest.h>

#include <string>

namespace kv {
namespace {

// Lays out short texts in a font with simple numbers and checks the resulting glyph rectangles,
// item size and log. Most tests go through the item's text setters, which choose the font and
// alignment from one name, run the layout and write glyphs, width and height back to the item; the
// token test calls layoutText directly. Glyph positions are fractions of the item running from
// -0.5 to 0.5, so expected values are font units divided by the item's width or height, less a
// half. Settings such as wrap and auto width have to be made before the text, because setting the
// text is what lays it out.
class StillFrameTextTest : public test::TextFontFixture, public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ready());
        addFont("console", simpleTestFont());
    }
    void TearDown() override { render.release(); }
};

TEST_F(StillFrameTextTest, AlignmentNamesPlaceTheFirstGlyph)
{
    // "ab" at width 100: 10 + 10 + (12 - 10) = 22 units, a line of 0.22.
    const struct {
        // Font name and alignment in one string, split at the dot; both parts are accepted in any
        // letter case.
        const char* font;
        // The 0.22 line leaves 0.78 free. Left starts at -0.5 plus the bearing of 0.01, giving
        // -0.49; centre adds 0.39 for -0.10; right adds 0.78 for 0.29. An unknown alignment falls
        // back to left, and so does "align" here, as a single line is not stretched.
        float firstX;
        const char* logged;
    } cases[] = {
        {"console", -0.49f, nullptr},
        {"console.center", -0.10f, nullptr},
        {"console.CENTER", -0.10f, nullptr},
        {"Console.Right", 0.29f, nullptr},
        {"console.", -0.49f, nullptr},
        {"console.middle", -0.49f, "Invalid TEXT_ALIGN map name [middle]"},
        {"console.align", -0.49f, nullptr},
    };
    for (const auto& c : cases) {
        log->clear();
        StillFrameScriptDataItem& item = textItem("label", 100.0f);
        ASSERT_TRUE(setNarrow(item, "ab", 1.0f, c.font)) << c.font;
        ASSERT_EQ(item.glyphs.size(), 2u) << c.font;
        EXPECT_NEAR(item.glyphs[0].x, c.firstX, 1e-5f) << c.font;
        // dx is the right edge and not a width. The rectangle spans the cell of 16 units, 16 /
        // 100, not the advance of 10.
        EXPECT_NEAR(item.glyphs[0].dx - item.glyphs[0].x, 0.16f, 1e-5f) << "a cell wide: " << c.font;
        EXPECT_EQ(item.image.texture->name(), "console") << c.font;
        // The font's own picture is not there: only the alignment is looked at.
        int32_t alignmentMessages = 0;
        for (int32_t i = 0; i < log->recordCount(); ++i)
            alignmentMessages += log->record(i).text.find("TEXT_ALIGN") != std::string::npos ? 1 : 0;
        EXPECT_EQ(alignmentMessages, c.logged ? 1 : 0) << c.font;
        if (c.logged) {
            EXPECT_TRUE(logged(c.logged)) << c.font;
        }
        // Frees the name "label" for the next case.
        data().del(&item);
    }
}

TEST_F(StillFrameTextTest, TokensOfBlanksTabsAndWords)
{
    // The request below keeps a pointer to this object, so it has to outlive the layoutText calls.
    const FontMetrics font(*FontData::dataOf(*fonts().find("console")));
    // The last character counts with its extent of 12 instead of its advance of 10: four blanks
    // are 3 x 10 + 12 = 42. An escaped tab between blanks gives five tokens: word, blank, tab,
    // blank, word. The backslash and n of the last case stay in one word of six characters, 5 x 10
    // + 12 = 62.
    const struct {
        std::u16string text;
        int32_t tokens;
        float naturalWidth;
        const char* what;
    } cases[] = {
        {u"    ", 1, 42.0f, "blanks only are one token"},
        {u"", 1, 12.0f, "no text is one blank"},
        {u"ab\tcd", 3, 20.0f + 80.0f + 22.0f, "a tab between words is eight blanks wide"},
        {u"ab \\t cd", 5, 20.0f + 10.0f + 80.0f + 10.0f + 22.0f, "an escaped tab keeps the blanks around it"},
        {u"ab\\ncd", 1, 62.0f, "a backslash and n without a blank is a word"},
    };
    for (const auto& c : cases) {
        TextLayoutRequest request;
        request.font = &font;
        std::vector<StillFrameItemImage> glyphs;
        TextLayoutResult result;
        ASSERT_TRUE(layoutText(std::u16string_view(c.text), request, glyphs, result)) << c.what;
        EXPECT_EQ(result.tokens, c.tokens) << c.what;
        EXPECT_FLOAT_EQ(result.measuredWidth, c.naturalWidth) << c.what;
        EXPECT_EQ(result.lines, 1) << c.what;
    }
}

TEST_F(StillFrameTextTest, WidthsHeightsAndLineBreaking)
{
    // A line costs 24 units of height times the size. In the last case "abc abc " takes 80 units
    // and just fills the width, so the third word starts a second line: 2 x 24 = 48.
    const struct {
        const char* text;
        float width;
        float size;
        bool autoWidth;
        float expectedWidth;
        float expectedHeight;
        const char* what;
    } cases[] = {
        {"a\nb\nc", 0.0f, 1.0f, false, 12.0f, 72.0f, "three lines of 20 + 4"},
        // The escape's two characters measure into the next line.
        {"a\\n b", 0.0f, 1.0f, false, 42.0f, 48.0f, "an escaped break"},
        {"ab", 1500.0f, 1.0f, false, 1024.0f, 24.0f, "a width above 1,024 is 1,024"},
        {"ab", 300.7f, 1.0f, false, 300.0f, 24.0f, "a width is a whole number"},
        {"ab\nabcd", 0.0f, 1.0f, false, 42.0f, 48.0f, "width 0: each line stays, the natural width"},
        {"ab\nabcd", 500.0f, 1.0f, true, 42.0f, 48.0f, "auto: the natural width"},
        // 22 x 2 / 42 and 42 x 2 / 42 do not fit: "ab", an empty line,
        // the break's line and "abcd".
        {"ab\nabcd", 0.0f, 2.0f, false, 42.0f, 4 * 48.0f, "size 2 scales the widest line to 2.0 and wraps"},
        {"abcdef", 30.0f, 1.0f, false, 30.0f, 48.0f, "an over-wide word, then an empty line"},
        {"abc abc abc", 80.0f, 1.0f, false, 80.0f, 48.0f, "words wrap"},
    };
    for (const auto& c : cases) {
        StillFrameScriptDataItem& item = textItem("label", c.width);
        // Has to come before the text, since setNarrow does the layout.
        item.text.setAutoWidth(c.autoWidth);
        ASSERT_TRUE(setNarrow(item, c.text, c.size)) << c.what;
        // The layout writes the width it used back to the item, so the 1500, 300.7 and 0 given
        // above are replaced.
        EXPECT_FLOAT_EQ(item.width, c.expectedWidth) << c.what;
        EXPECT_FLOAT_EQ(item.height, c.expectedHeight) << c.what;
        data().del(&item);
    }
}

TEST_F(StillFrameTextTest, LinesArePlacedDownTheItem)
{
    StillFrameScriptDataItem& item = textItem("label", 0.0f);
    ASSERT_TRUE(setNarrow(item, "ab\nab"));
    // Two lines of 24 in 48: a cell of 20 / 48, the next line 24 / 48 down;
    // the break leaves one zeroed entry at the end.
    ASSERT_EQ(item.glyphs.size(), 5u);
    EXPECT_FLOAT_EQ(item.glyphs[0].y, -0.5f);
    // dy is the bottom edge, the top at -0.5 plus the cell's 20 of 48 units.
    EXPECT_FLOAT_EQ(item.glyphs[0].dy, 20.0f / 48.0f - 0.5f);
    // The second line starts 24 / 48 below the first, gap included: -0.5 + 0.5 = 0.
    EXPECT_FLOAT_EQ(item.glyphs[2].y, 0.0f);
    EXPECT_FLOAT_EQ(item.glyphs[4].x, 0.0f);
    EXPECT_FLOAT_EQ(item.glyphs[4].dx, 0.0f);
    // 'a' is code 97, cell 65 of 16 x 8: left 1/16, top 4/8.
    EXPECT_FLOAT_EQ(item.glyphs[0].sx, 1.0f / 16.0f);
    // 65 is 4 x 16 + 1, so column 1 and row 4. The far edges below are column 2 of 16 and row 5 of
    // 8.
    EXPECT_FLOAT_EQ(item.glyphs[0].sy, 0.5f);
    EXPECT_FLOAT_EQ(item.glyphs[0].sdx, 2.0f / 16.0f);
    EXPECT_FLOAT_EQ(item.glyphs[0].sdy, 0.625f);
    // Kept in font units, 10 + 12, and not as a fraction of the item.
    EXPECT_FLOAT_EQ(item.text.lastLineWidth, 22.0f);
}

TEST_F(StillFrameTextTest, JustifiedTextLeavesTheLastAndShortLinesRagged)
{
    // Width 100: "abc abc " is 0.8 wide, four tokens: each gap grows by 0.2 / 3.
    StillFrameScriptDataItem& item = textItem("label", 100.0f);
    ASSERT_TRUE(setNarrow(item, "abc abc abc abc", 1.0f, "console.align"));
    ASSERT_EQ(item.height, 48.0f);
    // Four characters of advance 10 come before the second word, 0.4 of the width, and the bearing
    // adds 0.01.
    const float plainSecondWord = -0.5f + 0.4f + 0.01f;
    // Blanks have glyph entries too, so entry 4 is the "a" of the second word. Two of the line's
    // three gaps lie before it, after the first word and after the blank, so it moves by 2 x 0.2 /
    // 3, about 0.133.
    EXPECT_NEAR(item.glyphs[4].x, plainSecondWord + 2.0f * 0.2f / 3.0f, 1e-5f);
    // The last line: "abc abc" as laid out.
    EXPECT_NEAR(item.glyphs[12].x, plainSecondWord, 1e-5f);

    // A line of 0.62 before a break stays as it is.
    StillFrameScriptDataItem& shortLine = textItem("short", 100.0f);
    ASSERT_TRUE(setNarrow(shortLine, "abc abc\nabc", 1.0f, "console.align"));
    EXPECT_NEAR(shortLine.glyphs[4].x, plainSecondWord, 1e-5f);
}

TEST_F(StillFrameTextTest, WideTextWrapsOnlyWhenAsked)
{
    // Narrow text wraps even with the flag off; wide text obeys it and otherwise stays on one
    // line, 24 high, however far it runs past the width of 30.
    const struct {
        bool wide;
        bool wrap;
        float height;
    } cases[] = {
        {true, true, 3 * 24.0f},
        {true, false, 24.0f},
        {false, false, 3 * 24.0f},
    };
    for (const auto& c : cases) {
        StillFrameScriptDataItem& item = textItem("label", 30.0f);
        // Set before the text, as the flag is read while laying out.
        item.text.wrap = c.wrap;
        ASSERT_TRUE(c.wide ? setWide(item, u"abcdef ab") : setNarrow(item, "abcdef ab"));
        EXPECT_FLOAT_EQ(item.height, c.height) << c.wide << c.wrap;
        data().del(&item);
    }
}

TEST_F(StillFrameTextTest, Utf8TextLaysOutAsItsUtf16)
{
    StillFrameScriptDataItem& fromUtf8 = textItem("utf8", 200.0f);
    StillFrameScriptDataItem& fromWide = textItem("wide", 200.0f);
    // Two letters of two bytes and one character of four bytes, which becomes a surrogate pair in
    // UTF-16. The comparison thus covers text whose byte, character and unit counts differ.
    ASSERT_TRUE(fromUtf8.text.setTextUtf8(fromUtf8, &fonts(), "H\xc3\xa9llo W\xc3\xb6rld \xf0\x9f\x99\x82"));
    ASSERT_TRUE(setWide(fromWide, u"H\u00e9llo W\u00f6rld \U0001F642"));
    // Fatal, because the loop indexes both lists with one counter.
    ASSERT_EQ(fromUtf8.glyphs.size(), fromWide.glyphs.size());
    for (size_t i = 0; i < fromUtf8.glyphs.size(); ++i) {
        EXPECT_FLOAT_EQ(fromUtf8.glyphs[i].x, fromWide.glyphs[i].x) << i;
        EXPECT_FLOAT_EQ(fromUtf8.glyphs[i].sx, fromWide.glyphs[i].sx) << i;
    }
    EXPECT_EQ(fromUtf8.text.wide, fromWide.text.wide);

    // 998 letters and a character of two units: the pair does not fit in 999.
    std::string longText(998, 'a');
    longText += "\xf0\x9f\x99\x82";
    ASSERT_TRUE(fromUtf8.text.setTextUtf8(fromUtf8, &fonts(), longText));
    EXPECT_EQ(fromUtf8.text.wide.size(), 998u);
    ASSERT_TRUE(fromUtf8.text.setTextUtf8(fromUtf8, &fonts(), "bad \xff byte"));
    // A byte that cannot begin a sequence turns into one replacement character, and the text after
    // it survives.
    EXPECT_EQ(fromUtf8.text.wide, u"bad \uFFFD byte");
}

TEST_F(StillFrameTextTest, AVariableGivesItsValueAsWideText)
{
    ScriptVariable cell("label");
    cell.setWideText(u"ab\u0416");
    StillFrameScriptDataItem& item = textItem("label", 0.0f);
    ASSERT_TRUE(item.text.setTextFromVariable(item, &fonts(), &cell, 2.0f, "console.right"));
    EXPECT_EQ(item.text.wide, u"ab\u0416");
    EXPECT_TRUE(item.text.hasWide);
    // An item holds one form of its text at a time, so setting the wide form leaves the narrow
    // flag off.
    EXPECT_FALSE(item.text.hasNarrow);
    EXPECT_FLOAT_EQ(item.text.fontSize, 2.0f);
    EXPECT_EQ(item.glyphs.size(), 3u);
    cell.setNumber(12.5f);
    // A negative size keeps the current one, so the text is laid out at 2 again.
    ASSERT_TRUE(item.text.setTextFromVariable(item, &fonts(), &cell, -1.0f, ""));
    EXPECT_EQ(item.text.wide, cell.asWideText());
    EXPECT_FLOAT_EQ(item.text.fontSize, 2.0f);
}

TEST_F(StillFrameTextTest, AMissingFontShowsTheWhiteMap)
{
    StillFrameScriptDataItem& item = textItem("label", 100.0f);
    // A missing font is not a failure to the caller: the call succeeds, the item is left without
    // glyphs, and the white map takes the place of the font's picture.
    EXPECT_TRUE(setNarrow(item, "ab", 1.0f, "nofont.center"));
    EXPECT_TRUE(logged("Can`t find font [nofont]"));
    EXPECT_TRUE(logged("Font not initialized. Cannot setup text"));
    EXPECT_TRUE(item.glyphs.empty());
    EXPECT_EQ(item.image.texture->name(), "procwhitemap");
    // The requested name is kept as given, alignment included, although the font was not found.
    EXPECT_EQ(item.text.fontName, "nofont.center");

    // With both text pointers null there is nothing to set. The call fails, and it also clears the
    // text flags, the glyphs and the picture that the fallback had put there.
    EXPECT_FALSE(item.text.setText(item, &fonts(), nullptr, nullptr, 1.0f, "console"));
    EXPECT_TRUE(logged("Stillframe [label] can't be set by NULL text ptr"));
    EXPECT_TRUE(item.glyphs.empty());
    EXPECT_FALSE(item.text.hasNarrow || item.text.hasWide);
    EXPECT_EQ(item.image.texture->currentHandler(), nullptr);
}

TEST_F(StillFrameTextTest, BrokenFontsFailTheLayoutInsteadOfReadingPastIt)
{
    FontMetricsImage farRange = simpleTestFont();
    // The first range starts at glyph 90 and soon runs past the table; the second starts at a
    // negative index.
    farRange.ranges = {{32, 126, 90}, {200, 210, -5}};
    FontMetricsImage noGlyphs = simpleTestFont();
    noGlyphs.glyphs.clear();
    FontMetricsImage noWidth = simpleTestFont(0.0f, 0.0f);
    // With no extent left the text measures zero, and a width of zero cannot be divided by.
    for (FontGlyphMetrics& glyph : noWidth.glyphs)
        glyph.extent = 0.0f;
    addFont("farrange", farRange);
    addFont("noglyphs", noGlyphs);
    addFont("nowidth", noWidth);

    const struct {
        const char* font;
        bool laidOut;
    } cases[] = {
        {"farrange", true},
        {"noglyphs", false},
        {"nowidth", false},
    };
    for (const auto& c : cases) {
        StillFrameScriptDataItem& item = textItem("label", 0.0f);
        // The last letter is code 200, which falls into the range with the negative start. The
        // call reports success even where the layout fails; the glyph list is what tells the two
        // apart.
        EXPECT_TRUE(item.text.setText(item, &fonts(), u"ab \u00c8", nullptr, 1.0f, c.font)) << c.font;
        EXPECT_EQ(!item.glyphs.empty(), c.laidOut) << c.font;
        if (!c.laidOut) {
            EXPECT_EQ(item.image.texture->name(), "procwhitemap") << c.font;
        }
        data().del(&item);
    }
    // Ranges that point past the table take glyph 0.
    const FontMetrics font(*FontData::dataOf(*fonts().find("farrange")));
    // In the first range the index is 90 plus the code less 32: 37 gives 95, the last entry, while
    // 38 would give 96 and falls back to 0. Code 200 would give -5, and 31 lies in no range.
    const std::pair<int32_t, int32_t> lookups[] = {{32, 90}, {37, 95}, {38, 0}, {126, 0}, {200, 0}, {31, 0}};
    for (const auto& [code, glyph] : lookups)
        EXPECT_EQ(font.glyphIndex(code), glyph) << code;
}

} // namespace
} // namespace kv
