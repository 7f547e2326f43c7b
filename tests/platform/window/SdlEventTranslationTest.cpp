/*
 * Checks how SDL events become the program's own window events. Window, session, display and text
 * events are translated, while mouse and key events give no result because input handling owns
 * them. The UTF-8 to UTF-16 conversion is tested on its own, including malformed input, and then
 * through a text event. The last test covers the limit on the text a window event can hold.
 */
#include "platform/window/SdlEventTranslation.h"

#include <gtest/gtest.h>

namespace kv::platform {
namespace {

SDL_Event windowEvent(Uint8 kind)
{
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = kind;
    return event;
}

// For events whose type alone decides the result. SDL_DISPLAYEVENT is built this way too: its kind
// stays zero and it must still count as a display change.
SDL_Event typeOnly(Uint32 type)
{
    SDL_Event event{};
    event.type = type;
    return event;
}

TEST(SdlEventTranslation, WindowAndSessionEventsBecomeWindowEvents)
{
    struct Case {
        SDL_Event event;
        std::optional<WindowEventType> expected;
        const char* what;
    };
    const Case cases[] = {
        {windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), WindowEventType::ACTIVATED, "focus gained"},
        {windowEvent(SDL_WINDOWEVENT_FOCUS_LOST), WindowEventType::DEACTIVATED, "focus lost"},
        {windowEvent(SDL_WINDOWEVENT_SHOWN), WindowEventType::SHOWN, "shown"},
        {windowEvent(SDL_WINDOWEVENT_HIDDEN), WindowEventType::HIDDEN, "hidden"},
        {windowEvent(SDL_WINDOWEVENT_CLOSE), WindowEventType::CLOSE_REQUESTED, "close button"},
        {windowEvent(SDL_WINDOWEVENT_MINIMIZED), WindowEventType::MINIMIZED, "minimized"},
        {windowEvent(SDL_WINDOWEVENT_RESTORED), WindowEventType::RESTORED, "restored"},
        {windowEvent(SDL_WINDOWEVENT_DISPLAY_CHANGED), WindowEventType::DISPLAY_CHANGED, "moved to another screen"},
        {windowEvent(SDL_WINDOWEVENT_MOVED), WindowEventType::MOVED, "moved: the cursor is read again"},
        {windowEvent(SDL_WINDOWEVENT_EXPOSED), WindowEventType::EXPOSED, "exposed: its picture is drawn again"},
        {windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED), WindowEventType::RESIZED, "resized: its picture is drawn again"},
        {windowEvent(SDL_WINDOWEVENT_ENTER), std::nullopt, "pointer entered: input's"},
        {typeOnly(SDL_QUIT), WindowEventType::QUIT_REQUESTED, "session quit"},
        {typeOnly(SDL_DISPLAYEVENT), WindowEventType::DISPLAY_CHANGED, "screen added or changed"},
        {typeOnly(SDL_MOUSEMOTION), std::nullopt, "mouse: input's"},
        {typeOnly(SDL_MOUSEBUTTONDOWN), std::nullopt, "mouse: input's"},
        {typeOnly(SDL_KEYDOWN), std::nullopt, "keys: input's"},
        {typeOnly(SDL_KEYUP), std::nullopt, "keys: input's"},
    };
    for (const Case& c : cases) {
        const std::optional<WindowEvent> translated = translateSdlEvent(c.event);
        // Presence is compared first, so *c.expected below is read only when it holds a value.
        ASSERT_EQ(translated.has_value(), c.expected.has_value()) << c.what;
        if (translated) {
            EXPECT_EQ(translated->type, *c.expected) << c.what;
        }
    }
}

TEST(SdlEventTranslation, TypedTextBecomesUtf16Units)
{
    struct Case {
        const char* utf8;
        std::u16string expected;
        const char* what;
    };
    // Malformed input gives U+FFFD and decoding goes on. After C3, "b" is no continuation byte, so
    // it survives as a character. C0 can't start a sequence, so C0 and AF are replaced one by one,
    // whereas ED A0 80 decodes to D800 as a whole and is replaced once. U+1F600 becomes the pair
    // D83D DE00. The literals before "b" are split because "b" would otherwise be read as another
    // hex digit.
    const Case cases[] = {
        {"a", u"a", "ASCII"},
        {"\xC3\xA9\xD0\x96", u"\u00E9\u0416", "two-byte sequences"},
        {"\xE2\x82\xAC", u"\u20AC", "three bytes"},
        {"\xF0\x9F\x98\x80", u"\U0001F600", "four bytes: a surrogate pair"},
        {"\xFF" "b", u"\uFFFDb", "a byte that starts nothing"},
        {"\xC3" "b", u"\uFFFDb", "a sequence cut short"},
        {"\xC0\xAF", u"\uFFFD\uFFFD", "overlong two bytes"},
        {"\xE0\x80\xAF", u"\uFFFD", "overlong three bytes"},
        {"\xED\xA0\x80", u"\uFFFD", "an encoded surrogate"},
        {"\xF4\x90\x80\x80", u"\uFFFD", "beyond U+10FFFF"},
        {"", u"", "nothing"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(utf8ToUtf16(c.utf8), c.expected) << c.what;

    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    // Three bytes of UTF-8, C3 A9 and "x", which must come out as two UTF-16 units.
    std::snprintf(event.text.text, sizeof(event.text.text), "%s", "\xC3\xA9x");
    const std::optional<WindowEvent> translated = translateSdlEvent(event);
    ASSERT_TRUE(translated);
    EXPECT_EQ(translated->type, WindowEventType::TEXT_INPUT);
    EXPECT_EQ(translated->textView(), u"\u00E9x");
}

TEST(SdlEventTranslation, LongestTextEventFitsTheEvent)
{
    // SDL's text event holds 31 bytes of UTF-8; even all-ASCII that is within
    // the window event's capacity, and anything longer would be cut, not overrun.
    const std::u16string longText(WindowEvent::TEXT_CAPACITY + 5, u'x');
    const WindowEvent event = WindowEvent::textEvent(longText);
    EXPECT_EQ(event.textLength, WindowEvent::TEXT_CAPACITY);
    // The 1 taken off is for the terminator. A UTF-16 unit comes from at least one byte of UTF-8,
    // so a capacity that covers the bytes also covers the units.
    EXPECT_GE(WindowEvent::TEXT_CAPACITY, static_cast<int32_t>(sizeof(SDL_TextInputEvent::text)) - 1);
}

} // namespace
} // namespace kv::platform
