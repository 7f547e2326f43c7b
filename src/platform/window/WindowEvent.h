// What the window system tells the engine, in the engine's own terms: the
// pump drains these and answers each (pause on focus loss, script events on
// the close button, quit on the session's request...).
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
    KEY_DOWN,        // `key`, `modifiers`, `repeat`
    KEY_UP,
};

// Modifier keys held while a key went down or up.
enum WindowKeyModifier : uint32_t {
    WINDOW_MODIFIER_LEFT_SHIFT = 0x01,
    WINDOW_MODIFIER_RIGHT_SHIFT = 0x02,
    WINDOW_MODIFIER_LEFT_CTRL = 0x04,
    WINDOW_MODIFIER_RIGHT_CTRL = 0x08,
    WINDOW_MODIFIER_LEFT_ALT = 0x10,
    WINDOW_MODIFIER_RIGHT_ALT = 0x20,
    WINDOW_MODIFIER_LEFT_GUI = 0x40,
    WINDOW_MODIFIER_RIGHT_GUI = 0x80,
};

// Keys are numbered by physical position as USB keyboards number them (the
// HID usage ids), whatever the layout; the input subsystem maps them to the
// engine's key codes.
enum WindowKey : int32_t {
    WINDOW_KEY_RETURN = 40,
    WINDOW_KEY_ESCAPE = 41,
    WINDOW_KEY_KEYPAD_ENTER = 88,
};

struct WindowEvent {
    // One text event carries at most this many UTF-16 units.
    static constexpr int32_t TEXT_CAPACITY = 32;

    WindowEventType type = WindowEventType::ACTIVATED;
    int32_t key = 0;
    uint32_t modifiers = 0;
    bool repeat = false; // a key held down, repeated by the keyboard
    int32_t textLength = 0;
    char16_t text[TEXT_CAPACITY] = {};

    static WindowEvent of(WindowEventType type)
    {
        WindowEvent event;
        event.type = type;
        return event;
    }
    static WindowEvent keyEvent(WindowEventType type, int32_t key, uint32_t modifiers, bool repeat = false)
    {
        WindowEvent event = of(type);
        event.key = key;
        event.modifiers = modifiers;
        event.repeat = repeat;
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
