/*
 * Checks that the fake clipboard cuts its UTF-8 text to a byte limit without splitting a
 * character.
 */
#include "platform/window/Clipboard.h"

#include <gtest/gtest.h>

namespace kv::platform {
namespace {

TEST(Clipboard, TextIsCutToTheCallersBufferBetweenCharacters)
{
    struct Case {
        std::string text;
        // Counts bytes: with a limit of 2, "h" leaves one byte, too few for the two-byte character
        // after it.
        size_t maxBytes;
        std::string expected;
        const char* what;
    };
    const Case cases[] = {
        {"hello", 1000, "hello", "fits"},
        {"hello", 5, "hello", "exactly fits"},
        {"hello", 3, "hel", "cut"},
        {"h\xC3\xA9llo", 2, "h", "never inside a two-byte character"},
        {"h\xC3\xA9llo", 3, "h\xC3\xA9", "after the whole character"},
        {"\xF0\x9F\x98\x80z", 3, "", "a four-byte character that does not fit"},
        {"abc", 0, "", "no room"},
    };
    FakeClipboard clipboard;
    for (const Case& c : cases) {
        clipboard.setText(c.text);
        EXPECT_EQ(clipboard.text(c.maxBytes), c.expected) << c.what;
    }
    // A cleared clipboard answers with no value, unlike the "no room" case, which gives an empty
    // string.
    clipboard.clear();
    EXPECT_FALSE(clipboard.text(1000));
}

} // namespace
} // namespace kv::platform
