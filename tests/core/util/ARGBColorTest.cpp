/*
 * Checks how colours are read from text and from packed integers, and what is left in the colour
 * when a read fails. The text cases run through one table, each on a fresh colour and a fresh log,
 * so a row sees only its own messages. The later tests set the halved r, g and b of setRGBText and
 * setInt against the full range that parse and fromRGB keep.
 */
#include "core/log/Logger.h"
#include "core/util/ARGBColor.h"

#include <gtest/gtest.h>

#include <string>

namespace kv {
namespace {

// One step of an 8-bit channel on the 0 to 1 scale. 0x80 is 128 steps, about 0.502, so the halved
// green of #FF8000 is about 0.251.
constexpr float BYTE = 1.0f / 255.0f;

TEST(ARGBColor, SetRGBTextTable)
{
    // No channel is 0 or 1, so a failed row can tell an untouched colour from a partly written
    // one. Failure does not always mean untouched: #12345G keeps r, g and b but leaves a at 1.
    const ARGBColor start{0.1f, 0.2f, 0.3f, 0.3f};
    const struct {
        const char* text;
        bool ok;
        ARGBColor expected;
        const char* message; // "" when nothing is logged
        const char* what;
    } cases[] = {
        {"#FF8000", true, {0.5f, 128 * BYTE * 0.5f, 0.0f, 1.0f}, "", "six digits set a to 1 and halve rgb"},
        {"80FF0000", true, {0.5f, 0.0f, 0.0f, 128 * BYTE}, "", "eight digits carry alpha first"},
        {"#x00ff00", true, {0.0f, 0.5f, 0.0f, 1.0f}, "", "# then x skipped, lower case accepted"},
        {"xAbCdEf", true, {0xAB * BYTE * 0.5f, 0xCD * BYTE * 0.5f, 0xEF * BYTE * 0.5f, 1.0f}, "", "x skipped"},
        {"0x123456", false, start, "Unexpected symbol [x] in color value string", "0x is not a prefix"},
        {"#FFF", false, start, "", "three digits fail silently"},
        {"#12345G", false, {0.1f, 0.2f, 0.3f, 1.0f}, "Unexpected symbol [g] in color value string",
         "bad digit logged lowered; a already 1"},
        {"#Xabcdef", false, start, "", "upper-case X is not skipped: seven characters"},
        {"##123456", false, start, "", "only one # is skipped"},
        {"", false, start, "", "empty"},
        {"#1234567", false, start, "", "seven digits"},
        {"G2345678", false, start, "Unexpected symbol [g] in color value string", "bad first of eight"},
    };
    for (const auto& c : cases) {
        ScopedLogger log;
        ARGBColor color = start;
        EXPECT_EQ(color.setRGBText(c.text), c.ok) << c.what;
        EXPECT_FLOAT_EQ(color.r, c.expected.r) << c.what;
        EXPECT_FLOAT_EQ(color.g, c.expected.g) << c.what;
        EXPECT_FLOAT_EQ(color.b, c.expected.b) << c.what;
        EXPECT_FLOAT_EQ(color.a, c.expected.a) << c.what;
        // An empty message demands no record at all. Otherwise the ASSERT makes sure that a record
        // exists before record(0) is read.
        if (*c.message) {
            ASSERT_EQ(log->recordCount(), 1) << c.what;
            EXPECT_EQ(log->record(0).kind, LOG_ERROR) << c.what;
            EXPECT_EQ(log->lastText(), c.message) << c.what;
        } else {
            EXPECT_EQ(log->recordCount(), 0) << c.what;
        }
    }
}

TEST(ARGBColor, NullTextFails)
{
    ARGBColor color{0.1f, 0.2f, 0.3f, 0.4f};
    EXPECT_FALSE(color.parse(nullptr));
    EXPECT_FALSE(color.setRGBText(nullptr));
    EXPECT_FALSE(color.parseRGB(nullptr));
    EXPECT_EQ(color, (ARGBColor{0.1f, 0.2f, 0.3f, 0.4f}));
}

TEST(ARGBColor, ParseKeepsFullRange)
{
    ARGBColor color;
    ASSERT_TRUE(color.parse("#FF8000"));
    EXPECT_EQ(color, (ARGBColor{1.0f, 128 * BYTE, 0.0f, 1.0f}));
    // parseRGB accepts exactly six digits and leaves a alone.
    color.a = 0.25f;
    EXPECT_TRUE(color.parseRGB("000000"));
    EXPECT_EQ(color.a, 0.25f);
    // parse takes the leading #, but here it counts as a seventh character and the text is
    // refused.
    EXPECT_FALSE(color.parseRGB("#000000"));
}

TEST(ARGBColor, IntegerForms)
{
    ARGBColor color{0, 0, 0, 0.7f};
    // Had the top byte 0x12 been taken as alpha, a would be about 0.07 instead of 0.7.
    color.fromRGB(0x12FF0080u);
    EXPECT_EQ(color, (ARGBColor{1.0f, 0.0f, 128 * BYTE, 0.7f})) << "fromRGB ignores the top byte";
    color.fromARGB(0x40000000u);
    EXPECT_FLOAT_EQ(color.a, 64 * BYTE);

    EXPECT_TRUE(color.setInt(0x40FFFFFF));
    EXPECT_FLOAT_EQ(color.a, 64 * BYTE);
    EXPECT_FLOAT_EQ(color.r, 0.5f);
    EXPECT_FLOAT_EQ(color.g, 0.5f);
    EXPECT_FLOAT_EQ(color.b, 0.5f);
    // The cast keeps the bits and gives -16777216, whose top byte is still 0xFF, so a becomes 1.
    EXPECT_TRUE(color.setInt(static_cast<int32_t>(0xFF000000u)));
    EXPECT_EQ(color, (ARGBColor{0.0f, 0.0f, 0.0f, 1.0f})) << "a negative int is an opaque colour";
}

TEST(ARGBColor, SetKeepsValuesUnchanged)
{
    // Values outside 0 to 1 are stored without clamping, and the three-argument form leaves a at
    // 0.3.
    ARGBColor color{0, 0, 0, 0.3f};
    color.set(2.0f, -1.0f, 0.5f);
    EXPECT_EQ(color, (ARGBColor{2.0f, -1.0f, 0.5f, 0.3f}));
    color.setRGBA(0.0f, 0.0f, 0.0f, 1.0f);
    EXPECT_EQ(color, (ARGBColor{0.0f, 0.0f, 0.0f, 1.0f}));
}

} // namespace
} // namespace kv
