/*
 * Checks the conversion between UTF-16 text and the bytes of a numbered code page, in both
 * directions. The first test sends each table row through wideToMultiByte and multiByteToWide, so
 * its rows must be lossless; the others cover replaced characters, long texts and an unknown code
 * page. Page 0 stands for Windows-1251 and 65001 for UTF-8.
 */
#include "core/log/Logger.h"
#include "core/util/TextEncoding.h"

#include <gtest/gtest.h>

#include <string>

namespace kv {
namespace {

TEST(TextEncoding, ConvertsBothWaysTableOfCases)
{
    struct Case {
        std::u16string wide;
        uint32_t codePage;
        std::string bytes;
        const char* what;
    };
    // The UTF-8 literal is split before "ar" because a \x escape takes in the hex digits that
    // follow it, and 'a' is one. The row with a NUL passes a length, since a plain literal would
    // end there.
    const Case cases[] = {
        {u"Привет", 0, "\xCF\xF0\xE8\xE2\xE5\xF2", "code page 0 is Windows-1251"},
        {u"Ёё№", 1251, "\xA8\xB8\xB9", "explicit 1251"},
        {u"plain ASCII", 0, "plain ASCII", "ASCII passes unchanged"},
        {u"Жar", 65001, "\xD0\x96" "ar", "UTF-8"},
        {u"Äß", 1252, "\xC4\xDF", "Western European"},
        {std::u16string(u"a\0b", 3), 0, std::string("a\0b", 3), "an embedded NUL is converted, not an end"},
        {u"", 0, "", "empty"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(wideToMultiByte(c.wide, c.codePage), c.bytes) << c.what;
        EXPECT_EQ(multiByteToWide(c.bytes, c.codePage), c.wide) << c.what;
    }
}

TEST(TextEncoding, CharactersWithoutAPlaceAreReplaced)
{
    struct Case {
        std::u16string wide;
        std::string expected;
        const char* what;
    };
    const Case cases[] = {
        {u"a中b", "a?b", "not in the code page"},
        {u"a\U0001F600b", "a?b", "a surrogate pair is one character"},
        {std::u16string(u"a") + char16_t(0xD800) + u"b", "a?b", "a lone high surrogate"},
        {std::u16string(u"a") + char16_t(0xDC00), "a?", "a lone low surrogate at the end"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wideToMultiByte(c.wide, 0), c.expected) << c.what;

    EXPECT_EQ(multiByteToWide("a\xFF" "b", 65001), u"a\uFFFDb") << "invalid UTF-8 byte";
    EXPECT_EQ(multiByteToWide("a\xD0", 65001), u"a\uFFFD") << "a UTF-8 sequence cut at the end";
}

TEST(TextEncoding, LongTextsConvertWhole)
{
    // This letter takes two bytes in UTF-8 and one in Windows-1251, so 20000 of them give 40000
    // and 20000 bytes.
    const std::u16string wide(20000, u'Ж');
    const std::string utf8 = wideToMultiByte(wide, 65001);
    EXPECT_EQ(utf8.size(), 40000u);
    EXPECT_EQ(multiByteToWide(utf8, 65001), wide);
    EXPECT_EQ(wideToMultiByte(wide, 0), std::string(20000, '\xC6'));
}

TEST(TextEncoding, AnUnknownCodePageIsLoggedAndGivesNothing)
{
    ScopedLogger log;
    EXPECT_EQ(wideToMultiByte(u"abc", 4242), "");
    EXPECT_EQ(log->lastText(), "Can't convert text to code page 4242");
    EXPECT_EQ(multiByteToWide("abc", 4242), u"");
    EXPECT_EQ(log->lastText(), "Can't convert text from code page 4242");
}

} // namespace
} // namespace kv
