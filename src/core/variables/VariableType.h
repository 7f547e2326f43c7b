// The value types of a script variable cell, with the names scripts and dumps
// show for them. The numbers are stored in variable files and saved games.
#pragma once

#include <cstdint>

namespace kv {

enum VariableType : int32_t {
    VARIABLE_EMPTY = 0,
    VARIABLE_BOOLEAN = 1,
    VARIABLE_STRING = 2,
    VARIABLE_WSTRING = 3,
    VARIABLE_NUMBER = 4,
    VARIABLE_INVALID = 5,
    VARIABLE_ARRAY = 6,
    VARIABLE_2D_ARRAY = 7,
};

inline constexpr int32_t VARIABLE_TYPE_COUNT = 8;

// Flag bit of a cell whose value belongs to the saved game.
inline constexpr int32_t VARIABLE_PERSISTENT = 0x2;

inline constexpr bool isVariableType(int32_t type)
{
    return type >= 0 && type < VARIABLE_TYPE_COUNT;
}

// Types 1 to 4 carry a value; the others carry none.
inline constexpr bool hasVariableValue(int32_t type)
{
    return type >= VARIABLE_BOOLEAN && type <= VARIABLE_NUMBER;
}

// "empty", "boolean", "string", "wstring", "number", "invalid", "array",
// "2d-array"; any other number reads as "invalid".
const char* variableTypeName(int32_t type);
// The type of a name, or -1 when the name is none of the above.
int32_t variableTypeFromName(const char* name);

} // namespace kv
