/*
 * Maps control values to their names, counts and direction vectors, and names back to values.
 * namesOf picks the table of a kind, and its size is the number of values; animControlValueValid
 * rests on that size, and the lookups by value rest on animControlValueValid. A new enumeration
 * value therefore needs its table entry at the same position.
 */
#include "model/anim/AnimControlState.h"

#include <array>
#include <span>

namespace kv {
namespace {

// The position in each table is the enumeration value. Surplus names do not compile, but a missing
// one leaves a null pointer at the end, which animControlValueIndex would then compare with.
constexpr std::array<const char*, AC_STANCE_COUNT> STANCE_NAMES = {"crouch", "stand", "stand_item"};
constexpr std::array<const char*, AC_MOVEMENT_COUNT> MOVEMENT_NAMES = {"idle", "rotate", "walk", "run",
                                                                       "jump", "fall", "land"};
constexpr std::array<const char*, AC_DIRECTION_COUNT> DIRECTION_NAMES = {
    "none", "fw", "bk", "left", "right", "fw+left", "fw+right", "bk+left", "bk+right"};
constexpr std::array<const char*, AC_ACTION_COUNT> ACTION_NAMES = {
    "none",       "open",       "knock",     "glass",     "pick",       "greeting",  "sign",
    "look",       "speak",      "listen",    "take_floor", "take_table", "take_wall", "take_up",
    "open_door",  "put_floor",  "put_table", "put_wall",  "put_up"};
constexpr std::array<const char*, AC_LOOK_COUNT> LOOK_NAMES = {"high", "middle", "low"};
constexpr std::array<const char*, AC_KIND_COUNT> KIND_NAMES = {"stance", "movement", "direction", "action", "look"};

constexpr float DIAGONAL = 0.707f;
// Each row is {forward, right} in AC_DIRECTION order, so left is a negative right:
// AC_DIRECTION_FW_LEFT (5) gives {0.707, -0.707}.
constexpr std::array<AnimControlDirection, AC_DIRECTION_COUNT> DIRECTIONS = {{
    {0.0f, 0.0f},
    {1.0f, 0.0f},
    {-1.0f, 0.0f},
    {0.0f, -1.0f},
    {0.0f, 1.0f},
    {DIAGONAL, -DIAGONAL},
    {DIAGONAL, DIAGONAL},
    {-DIAGONAL, -DIAGONAL},
    {-DIAGONAL, DIAGONAL},
}};

std::span<const char* const> namesOf(int32_t kind)
{
    switch (kind) {
    case AC_KIND_STANCE: return STANCE_NAMES;
    case AC_KIND_MOVEMENT: return MOVEMENT_NAMES;
    case AC_KIND_DIRECTION: return DIRECTION_NAMES;
    case AC_KIND_ACTION: return ACTION_NAMES;
    case AC_KIND_LOOK: return LOOK_NAMES;
    // An empty span gives an unknown kind the count 0, so no value of it is valid and no name is
    // found in it.
    default: return {};
    }
}

} // namespace

int32_t AnimControlState::value(int32_t kind) const
{
    switch (kind) {
    case AC_KIND_STANCE: return stance;
    case AC_KIND_MOVEMENT: return movement;
    case AC_KIND_DIRECTION: return direction;
    case AC_KIND_ACTION: return action;
    case AC_KIND_LOOK: return look;
    // -1 fails animControlValueValid for every kind, so a caller that checks the value needs no
    // separate check of the kind.
    default: return -1;
    }
}

const char* animControlKindName(int32_t kind)
{
    return kind >= 0 && kind < AC_KIND_COUNT ? KIND_NAMES[static_cast<size_t>(kind)] : "";
}

int32_t animControlValueCount(int32_t kind)
{
    return static_cast<int32_t>(namesOf(kind).size());
}

const char* animControlValueName(int32_t kind, int32_t value)
{
    return animControlValueValid(kind, value) ? namesOf(kind)[static_cast<size_t>(value)] : "";
}

int32_t animControlValueIndex(int32_t kind, std::string_view name)
{
    // The match is exact, case included, and depends on the kind: "look" is 7 among the actions
    // but -1 among the stances.
    const std::span<const char* const> names = namesOf(kind);
    for (size_t i = 0; i < names.size(); ++i)
        if (name == names[i])
            return static_cast<int32_t>(i);
    return -1;
}

bool animControlValueValid(int32_t kind, int32_t value)
{
    return value >= 0 && value < animControlValueCount(kind);
}

AnimControlDirection animControlDirectionVector(int32_t direction)
{
    // The check guards the table index; a direction outside the enumeration gives no movement
    // along either axis.
    return animControlValueValid(AC_KIND_DIRECTION, direction) ? DIRECTIONS[static_cast<size_t>(direction)]
                                                               : AnimControlDirection{};
}

} // namespace kv
