// The 24 item events of the 2D interface and the table of their Lua handler
// names, one slot per event. 2D items, timers (onAction and onRelease) and
// the world object each hold a table.
//
// Stream form: for each slot in order, u16 length, then that many characters.
#pragma once

#include "core/stream/DataStream.h"

#include <array>
#include <cstdint>
#include <string>

namespace kv {

enum S_EVENT : int32_t {
    S_EVENT_ON_MOUSE_OVER = 0,
    S_EVENT_ON_MOUSE_OUT,
    S_EVENT_ON_MOUSE_DOWN,
    S_EVENT_ON_MOUSE_UP,
    S_EVENT_ON_MOUSE1_DOWN,
    S_EVENT_ON_MOUSE1_UP,
    S_EVENT_ON_ACTION,
    S_EVENT_ON_ACTION_OVER,
    S_EVENT_ON_ACTION_OUT,
    S_EVENT_ON_ACTION_LAYER_OVER,
    S_EVENT_ON_ACTION_LAYER_OUT,
    S_EVENT_ON_PICKER_OVER,
    S_EVENT_ON_PICKER_OUT,
    S_EVENT_ON_PLAY,
    S_EVENT_ON_STOP,
    S_EVENT_ON_RELEASE,
    S_EVENT_ON_SCROLL_X_SHOW,
    S_EVENT_ON_SCROLL_X_HIDE,
    S_EVENT_ON_SCROLL_Y_SHOW,
    S_EVENT_ON_SCROLL_Y_HIDE,
    S_EVENT_ON_SCROLL_X_LIMIT_ENTER,
    S_EVENT_ON_SCROLL_X_LIMIT_LEAVE,
    S_EVENT_ON_SCROLL_Y_LIMIT_ENTER,
    S_EVENT_ON_SCROLL_Y_LIMIT_LEAVE,
    S_EVENT_COUNT
};

// The event's own name for messages; "?" outside 0..23.
inline const char* eventName(int32_t event)
{
    static constexpr std::array<const char*, S_EVENT_COUNT> NAMES = {
        "onMouseOver",         "onMouseOut",          "onMouseDown",         "onMouseUp",
        "onMouse1Down",        "onMouse1Up",          "onAction",            "onActionOver",
        "onActionOut",         "onActionLayerOver",   "onActionLayerOut",    "onPickerOver",
        "onPickerOut",         "onPlay",              "onStop",              "onRelease",
        "onScrollXShow",       "onScrollXHide",       "onScrollYShow",       "onScrollYHide",
        "onScrollXLimitEnter", "onScrollXLimitLeave", "onScrollYLimitEnter", "onScrollYLimitLeave",
    };
    return event >= 0 && event < S_EVENT_COUNT ? NAMES[static_cast<size_t>(event)] : "?";
}

class EventSlots {
public:
    static constexpr int32_t SLOT_COUNT = S_EVENT_COUNT;

    std::string& operator[](int32_t index) { return slots_[static_cast<size_t>(index)]; }
    const std::string& operator[](int32_t index) const { return slots_[static_cast<size_t>(index)]; }

    // Names the handler of an event, once: false (logged as a script error,
    // naming the owner as "type::[name]") for an event outside 0..23, a slot
    // already named (the first handler stays) or an empty handler.
    [[nodiscard]] bool set(int32_t event, const char* handler, const char* typeName, const char* ownerName);
    // The handler of an event; "" when none or outside 0..23.
    const char* get(int32_t event) const;

    // Bytes written, or the first negative result. A name longer than 65,535
    // characters is written cut to that length.
    [[nodiscard]] int32_t write(DataStream& stream) const;
    // Empties all slots, then reads them; bytes read, or negative (the
    // stream's error, or -1 with a logged error for data cut short), stopping
    // at that slot.
    [[nodiscard]] int32_t read(DataStream& stream);

private:
    std::array<std::string, SLOT_COUNT> slots_;
};

} // namespace kv
