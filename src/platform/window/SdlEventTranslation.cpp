/*
 * Maps SDL events to the engine's window events and decodes SDL's UTF-8 text into UTF-16 on the
 * way. Events without a mapping give nullopt, which lets the caller move on to the next one. The
 * decoder keeps no state between calls.
 */
#include "platform/window/SdlEventTranslation.h"

namespace kv::platform {
namespace {

constexpr char32_t REPLACEMENT_CHARACTER = 0xFFFD;

std::optional<WindowEvent> translateWindowEvent(const SDL_WindowEvent& window)
{
    switch (window.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED: return WindowEvent::of(WindowEventType::ACTIVATED);
    case SDL_WINDOWEVENT_FOCUS_LOST: return WindowEvent::of(WindowEventType::DEACTIVATED);
    case SDL_WINDOWEVENT_SHOWN: return WindowEvent::of(WindowEventType::SHOWN);
    case SDL_WINDOWEVENT_HIDDEN: return WindowEvent::of(WindowEventType::HIDDEN);
    case SDL_WINDOWEVENT_CLOSE: return WindowEvent::of(WindowEventType::CLOSE_REQUESTED);
    case SDL_WINDOWEVENT_MINIMIZED: return WindowEvent::of(WindowEventType::MINIMIZED);
    case SDL_WINDOWEVENT_RESTORED: return WindowEvent::of(WindowEventType::RESTORED);
    case SDL_WINDOWEVENT_DISPLAY_CHANGED: return WindowEvent::of(WindowEventType::DISPLAY_CHANGED);
    case SDL_WINDOWEVENT_MOVED: return WindowEvent::of(WindowEventType::MOVED);
    case SDL_WINDOWEVENT_EXPOSED: return WindowEvent::of(WindowEventType::EXPOSED);
    // SDL sends this for size changes made by the program as well as by the user.
    // SDL_WINDOWEVENT_RESIZED falls to the default, so one change is not reported twice.
    case SDL_WINDOWEVENT_SIZE_CHANGED: return WindowEvent::of(WindowEventType::RESIZED);
    default: return std::nullopt;
    }
}

// The length of a UTF-8 sequence from its first byte, 0 when it cannot start one.
int sequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII; leads
    // above 0xF4 would pass U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

void appendUtf16(std::u16string& out, char32_t code)
{
    // Beyond 16 bits a surrogate pair is needed: U+1F600 less 0x10000 is 0xF600, giving 0xD83D and
    // 0xDE00.
    if (code >= 0x10000) {
        code -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    } else {
        out.push_back(static_cast<char16_t>(code));
    }
}

} // namespace

std::u16string utf8ToUtf16(const char* utf8)
{
    std::u16string out;
    const auto* bytes = reinterpret_cast<const unsigned char*>(utf8);
    while (*bytes) {
        const int length = sequenceLength(*bytes);
        if (length == 0) {
            out.push_back(static_cast<char16_t>(REPLACEMENT_CHARACTER));
            ++bytes;
            continue;
        }
        // The shift leaves the lead's payload bits: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4. E2
        // 82 AC starts as 2, then grows to 0x82 and 0x20AC.
        char32_t code = length == 1 ? *bytes : (*bytes & (0x7F >> length));
        int taken = 1;
        for (; taken < length; ++taken) {
            // The terminating zero is no continuation byte either, so a sequence cut off at the
            // end never reads past the string.
            if ((bytes[taken] & 0xC0) != 0x80)
                break;
            code = (code << 6) | (bytes[taken] & 0x3F);
        }
        const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
        const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
        if (taken < length || overlong || surrogate || code > 0x10FFFF)
            appendUtf16(out, REPLACEMENT_CHARACTER);
        else
            appendUtf16(out, code);
        // Skips only the bytes accepted, so the one that broke a sequence is read again as a lead:
        // E2 41 gives U+FFFD and then A.
        bytes += taken;
    }
    return out;
}

std::optional<WindowEvent> translateSdlEvent(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_QUIT: return WindowEvent::of(WindowEventType::QUIT_REQUESTED);
    case SDL_WINDOWEVENT: return translateWindowEvent(event.window);
    case SDL_DISPLAYEVENT: return WindowEvent::of(WindowEventType::DISPLAY_CHANGED);
    case SDL_TEXTINPUT: return WindowEvent::textEvent(utf8ToUtf16(event.text.text));
    default: return std::nullopt;
    }
}

} // namespace kv::platform
