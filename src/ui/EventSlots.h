// The item events of the 2D interface and the table of their Lua handler
// names, one slot per event. Timers hold a table too and use onAction and
// onRelease. A stand-in until the 2D interface owns its own slot type: the
// slots share the world object's stream form (u16 length, then characters).
#pragma once

#include "core/script/ScriptWorldEventSlots.h"

#include <array>
#include <cstdint>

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

using EventSlots = ScriptWorldEventSlots;
static_assert(EventSlots::SLOT_COUNT == S_EVENT_COUNT);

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

} // namespace kv
