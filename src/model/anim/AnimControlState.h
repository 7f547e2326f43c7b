// What a controlled model is doing, as its controller describes it to the
// model's animation control: five control values (stance, movement,
// direction, action, look), each a position in its own enumeration, and
// the change flags that tell the control whether to choose again.
#pragma once

#include <cstdint>
#include <string_view>
#include <type_traits>

namespace kv {

// The five kinds of control value, in the order of the state, the rule
// masks and the rule lists.
enum AnimControlKind : int32_t {
    AC_KIND_STANCE = 0,
    AC_KIND_MOVEMENT,
    AC_KIND_DIRECTION,
    AC_KIND_ACTION,
    AC_KIND_LOOK,
    AC_KIND_COUNT
};

enum AC_STANCE : int32_t { AC_STANCE_CROUCH = 0, AC_STANCE_STAND, AC_STANCE_STAND_ITEM, AC_STANCE_COUNT };

enum AC_MOVEMENT : int32_t {
    AC_MOVEMENT_IDLE = 0,
    AC_MOVEMENT_ROTATE,
    AC_MOVEMENT_WALK,
    AC_MOVEMENT_RUN,
    AC_MOVEMENT_JUMP,
    AC_MOVEMENT_FALL,
    AC_MOVEMENT_LAND,
    AC_MOVEMENT_COUNT
};

enum AC_DIRECTION : int32_t {
    AC_DIRECTION_NONE = 0,
    AC_DIRECTION_FW,
    AC_DIRECTION_BK,
    AC_DIRECTION_LEFT,
    AC_DIRECTION_RIGHT,
    AC_DIRECTION_FW_LEFT,
    AC_DIRECTION_FW_RIGHT,
    AC_DIRECTION_BK_LEFT,
    AC_DIRECTION_BK_RIGHT,
    AC_DIRECTION_COUNT
};

enum AC_ACTION : int32_t {
    AC_ACTION_NONE = 0,
    AC_ACTION_OPEN,
    AC_ACTION_KNOCK,
    AC_ACTION_GLASS,
    AC_ACTION_PICK,
    AC_ACTION_GREETING,
    AC_ACTION_SIGN,
    AC_ACTION_LOOK,
    AC_ACTION_SPEAK,
    AC_ACTION_LISTEN,
    AC_ACTION_TAKE_FLOOR,
    AC_ACTION_TAKE_TABLE,
    AC_ACTION_TAKE_WALL,
    AC_ACTION_TAKE_UP,
    AC_ACTION_OPEN_DOOR,
    AC_ACTION_PUT_FLOOR,
    AC_ACTION_PUT_TABLE,
    AC_ACTION_PUT_WALL,
    AC_ACTION_PUT_UP,
    AC_ACTION_COUNT
};

enum AC_LOOK : int32_t { AC_LOOK_HIGH = 0, AC_LOOK_MIDDLE, AC_LOOK_LOW, AC_LOOK_COUNT };

struct AnimControlState {
    // changeFlags
    static constexpr uint32_t CHANGED = 0x1;        // since the rules were last applied
    static constexpr uint32_t WALK_TO_RUN = 0x2;
    static constexpr uint32_t RUN_TO_WALK = 0x4;

    uint32_t changeFlags = 0;
    int32_t stance = 0;
    int32_t movement = 0;
    int32_t direction = 0;
    int32_t action = 0;
    int32_t look = 0;

    // The value of a kind; -1 for a kind outside 0..4.
    int32_t value(int32_t kind) const;
};
static_assert(sizeof(AnimControlState) == 24 && std::is_standard_layout_v<AnimControlState>);

// "stance", "movement", "direction", "action", "look"; "" outside them.
const char* animControlKindName(int32_t kind);
// The number of values of a kind's enumeration; 0 outside the kinds.
int32_t animControlValueCount(int32_t kind);
// A value's name ("stand", "fw+left", ...); "" outside the enumeration.
const char* animControlValueName(int32_t kind, int32_t value);
// The value of that name in the kind's enumeration, or -1.
int32_t animControlValueIndex(int32_t kind, std::string_view name);
// Whether the value lies in its kind's enumeration: a negative value or one
// past the end names nothing.
bool animControlValueValid(int32_t kind, int32_t value);

// The unit vector of a direction: its forward and right components. The
// diagonals are 0.707 each, not 1/sqrt(2). Zero outside the enumeration.
struct AnimControlDirection {
    float forward = 0.0f;
    float right = 0.0f;
};
AnimControlDirection animControlDirectionVector(int32_t direction);

} // namespace kv
