/*
 * Checks the text helpers mostly by tables: floats read from loosely written text, trimming and
 * skipping of blanks, hexadecimal in both directions, and copies into fixed buffers. The float
 * table runs twice, the second time under a locale with a decimal comma, because the result must
 * not depend on the locale. Output buffers are filled with a known byte beforehand, so that both a
 * stray write and a missing one can be seen.
 */
#include "core/util/StringUtils.h"
#include "support/NumericLocale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace kv {
namespace {

// Failure comes back as a float value, so a row can expect it like any number. It differs from 0,
// which is the result for text such as a lone minus sign.
constexpr float FAILS = STRING_TO_FLOAT_FAILURE;
const float INF = std::numeric_limits<float>::infinity();

struct FloatCase {
    // A std::string with an explicit length can carry an embedded NUL, which a plain char pointer
    // would lose.
    std::string text;
    float expected;
    const char* what;
};

const FloatCase FLOAT_CASES[] = {
    {"1,5", 1.5f, "a comma is a decimal point"},
    {"-2.25", -2.25f, "negative with point"},
    {"12", 12.0f, "integer"},
    {".5", 0.5f, "no integer digits"},
    {"-,25", -0.25f, "sign then comma"},
    {"1,5.3", 1.5f, "one comma and one point pass; reading stops at the second point"},
    {"", 0.0f, "empty text"},
    {"-", 0.0f, "a sign alone reads as no number"},
    {"--3", 0.0f, "a doubled sign reads as no number"},
    {"3-4", 3.0f, "a sign inside ends the number"},
    {"1.2.3", FAILS, "two points"},
    {"1,,5", FAILS, "two commas"},
    {" 1", FAILS, "leading blank"},
    {"1 ", FAILS, "trailing blank"},
    {"+1", FAILS, "plus sign"},
    {"1e3", FAILS, "exponent"},
    {"0x10", FAILS, "hexadecimal"},
    {"inf", FAILS, "infinity word"},
    {"nan", FAILS, "nan word"},
    {"1\t", FAILS, "tab"},
    {std::string("1,5\0xyz", 7), 1.5f, "the text ends at its first NUL"},
    {"1" + std::string(40, '0'), INF, "beyond the float range"},
    {"-1" + std::string(400, '0'), -INF, "beyond the double range"},
    {"0." + std::string(400, '0') + "1", 0.0f, "below the double range"},
};

void expectFloatCases()
{
    // Exact comparison works because the finite numbers expected here have exact float forms and
    // equal infinities compare equal. The text is cut to 20 characters because some rows hold
    // hundreds of zeros.
    for (const FloatCase& c : FLOAT_CASES)
        EXPECT_EQ(stringToFloat(c.text), c.expected) << c.what << ": [" << c.text.substr(0, 20) << "]";
}

TEST(StringToFloat, TableOfCases)
{
    expectFloatCases();
}

TEST(StringToFloat, ACommaDecimalLocaleChangesNothing)
{
    test::NumericLocaleGuard guard;
    // Without such a locale the test fails rather than passing with nothing checked.
    if (!test::useDecimalCommaLocale())
        GTEST_FAIL() << test::NO_DECIMAL_COMMA_LOCALE;
    expectFloatCases();
}

TEST(TrimSpaces, TableOfCases)
{
    struct Case {
        std::string text;
        std::string expected;
    };
    // Text made only of spaces keeps one of them, while empty text stays empty. Tabs are not
    // trimmed.
    const Case cases[] = {
        {"", ""},       {"abc", "abc"},     {"  a b  ", "a b"}, {" x", "x"},
        {"x ", "x"},    {"   ", " "},       {" ", " "},         {"\ta\t", "\ta\t"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(trimSpaces(c.text), c.expected) << "[" << c.text << "]";
}

TEST(SkipSpaces, TableOfCases)
{
    struct Case {
        std::string text;
        int32_t position;
        int32_t expected;
        const char* what;
    };
    // The result is an index into the whole text, not a count from the start position: from 1 in
    // "a b" it is 2. -1 stands for no character left and also for a position outside the text.
    const Case cases[] = {
        {"  \r\n x", 0, 5, "spaces, CR and LF are skipped"},
        {"a b", 1, 2, "from the given position"},
        {"ab", 0, 0, "already on a character"},
        {"\tb", 0, 0, "a tab is not skipped"},
        {"abc", 3, -1, "on the terminator"},
        {"a  \r\n", 1, -1, "only blanks remain"},
        {std::string("a \0 b", 5), 1, -1, "the text ends at its first NUL"},
        {"abc", 10, -1, "beyond the end"},
        {"abc", -1, -1, "negative position"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(skipSpaces(c.text, c.position), c.expected) << c.what;
}

TEST(Hex, EncodesUpperCaseHighNibbleFirst)
{
    // Each byte gives two characters with its leading zero kept, so 0x0A becomes 0A. The count is
    // in bytes, and a zero byte does not end the input.
    const unsigned char bytes[] = {0x0A, 0xFF, 0x00, 0x7B};
    EXPECT_EQ(hexEncode(bytes, 2), "0AFF");
    EXPECT_EQ(hexEncode(bytes, 4), "0AFF007B");
    EXPECT_EQ(hexEncode(bytes, 0), "");
}

TEST(Hex, DecodeTableOfCases)
{
    struct Case {
        std::string text;
        size_t n;
        bool succeeds;
        std::string expected; // the out bytes afterwards (prefilled with 0xEE)
        const char* what;
    };
    // The length fits when half of it, rounded down, equals n: 0AFF1 gives 2 and passes, 0AF gives
    // 1 and 0AFF00 gives 3, so both are refused. The row with the trailing blank has a good first
    // byte, yet nothing is written, so the whole text must be checked before the first store.
    const Case cases[] = {
        {"0AFF", 2, true, "\x0A\xFF", "upper-case digits"},
        {"0aff", 2, true, "\x0A\xFF", "lower-case digits"},
        {"0AfF", 2, true, "\x0A\xFF", "mixed case"},
        {"0AFF1", 2, true, "\x0A\xFF", "an odd last character is ignored"},
        {"0AF", 2, false, "\xEE\xEE", "too short: nothing written"},
        {"0AFF00", 2, false, "\xEE\xEE", "too long: nothing written"},
        {"0G", 1, false, "\xEE", "a non-digit refuses the text"},
        {"0AF ", 2, false, "\xEE\xEE", "a blank refuses the text"},
        {std::string("0A\0F", 4), 2, false, "\xEE\xEE", "an embedded NUL refuses the text"},
        {"0AFFG", 2, true, "\x0A\xFF", "the ignored odd character is not checked"},
        {"", 0, true, "", "empty"},
    };
    for (const Case& c : cases) {
        std::string out(c.n, '\xEE');
        EXPECT_EQ(hexDecode(c.text, out.data(), c.n), c.succeeds) << c.what;
        EXPECT_EQ(out, c.expected) << c.what;
    }
}

TEST(Hex, EveryByteRoundTrips)
{
    // The full range includes bytes above 0x7F, which would turn negative if they were handled as
    // signed characters.
    unsigned char bytes[256];
    for (int i = 0; i < 256; ++i)
        bytes[i] = static_cast<unsigned char>(i);
    const std::string text = hexEncode(bytes, sizeof(bytes));
    ASSERT_EQ(text.size(), 512u);
    unsigned char decoded[256] = {};
    ASSERT_TRUE(hexDecode(text, decoded, sizeof(decoded)));
    EXPECT_EQ(std::memcmp(bytes, decoded, sizeof(bytes)), 0);
}

// Reads up to the first NUL but never beyond N, so a copy without a terminator shows up as wrong
// text and not as a read past the buffer.
template <size_t N>
std::string bufferText(const char (&buffer)[N])
{
    return std::string(buffer, strnlen(buffer, N));
}

// Covers the terminator and the whole tail after it; a single leftover fill byte makes it false.
template <size_t N>
bool zeroFrom(const char (&buffer)[N], size_t from)
{
    for (size_t i = from; i < N; ++i) {
        if (buffer[i] != '\0')
            return false;
    }
    return true;
}

TEST(FixedCopies, CutToCapacityAndZeroFill)
{
    struct Case {
        std::string text;
        size_t kept;
    };
    // kept is the length that must survive. 200 characters shrink to 127, which leaves room for
    // the terminator, and a NUL inside the text ends the copy after 2.
    const Case nameCases[] = {{std::string(200, 'n'), 127}, {"short", 5}, {"", 0}, {std::string("ab\0cd", 5), 2}};
    for (const Case& c : nameCases) {
        char name[NAME_CAPACITY];
        std::memset(name, 'x', sizeof(name));
        copyString128(name, c.text);
        EXPECT_EQ(bufferText(name), c.text.substr(0, c.kept));
        EXPECT_TRUE(zeroFrom(name, c.kept)) << c.text.size();
    }
    // A default view has no data pointer at all.
    char empty[NAME_CAPACITY];
    std::memset(empty, 'x', sizeof(empty));
    copyString128(empty, std::string_view{});
    EXPECT_TRUE(zeroFrom(empty, 0));
    const Case pathCases[] = {{std::string(600, 'p'), 511}, {"a/b", 3}, {"", 0}};
    for (const Case& c : pathCases) {
        char path[PATH_CAPACITY];
        std::memset(path, 'x', sizeof(path));
        // The path copy also returns its destination, which the name copy is not asked for here.
        EXPECT_EQ(copyPathString(path, c.text), path);
        EXPECT_EQ(bufferText(path), c.text.substr(0, c.kept));
        EXPECT_TRUE(zeroFrom(path, c.kept)) << c.text.size();
    }
}

} // namespace
} // namespace kv
