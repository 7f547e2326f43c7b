// What the window system tells the engine, in the engine's own terms: the
// pump drains these and answers each (pause on focus loss, script events on
// the close button, quit on the session's request...). Keys, the mouse and
// joysticks are the input devices' (platform/input), typed text the window's.
#pragma once

#include <cstdint>
#include <string_view>

namespace kv::platform {

enum class WindowEventType : uint8_t {
    ACTIVATED,       // the window got the keyboard focus
    DEACTIVATED,     // the window lost the keyboard focus
    SHOWN,
    HIDDEN,
    CLOSE_REQUESTED, // the user pressed the window's close button
    QUIT_REQUESTED,  // the session asks the process to end (logout, SIGTERM, SIGINT)
    MINIMIZED,
    RESTORED,
    TEXT_INPUT,      // typed characters, in `text`
    DISPLAY_CHANGED, // a screen was added, removed or changed
    MOVED,           // the window was moved
    EXPOSED,         // part of the window's picture was lost and must be drawn again
    RESIZED,         // the window's size changed
};

struct WindowEvent {
    // One text event carries at most this many UTF-16 units.
    static constexpr int32_t TEXT_CAPACITY = 32;

    WindowEventType type = WindowEventType::ACTIVATED;
    int32_t textLength = 0;
    char16_t text[TEXT_CAPACITY] = {};

    static WindowEvent of(WindowEventType type)
    {
        WindowEvent event;
        event.type = type;
        return event;
    }
    // Text beyond TEXT_CAPACITY units is dropped.
    static WindowEvent textEvent(std::u16string_view text)
    {
        WindowEvent event = of(WindowEventType::TEXT_INPUT);
        for (const char16_t unit : text) {
            if (event.textLength == TEXT_CAPACITY)
                break;
            event.text[event.textLength++] = unit;
        }
        return event;
    }
    std::u16string_view textView() const { return {text, static_cast<size_t>(textLength)}; }
};

} // namespace kv::platform
