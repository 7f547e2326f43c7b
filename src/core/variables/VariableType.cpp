/*
 * Maps variable type numbers to their names and back through one table.
 */
#include "core/variables/VariableType.h"

#include <cstring>

namespace kv {
namespace {

// Indexed by the VariableType value, so each entry's position must match its enum number, which
// variable files store.
constexpr const char* TYPE_NAMES[VARIABLE_TYPE_COUNT] = {
    "empty", "boolean", "string", "wstring", "number", "invalid", "array", "2d-array",
};

} // namespace

const char* variableTypeName(int32_t type)
{
    return isVariableType(type) ? TYPE_NAMES[type] : TYPE_NAMES[VARIABLE_INVALID];
}

int32_t variableTypeFromName(const char* name)
{
    if (!name)
        return -1;
    for (int32_t type = 0; type < VARIABLE_TYPE_COUNT; ++type) {
        if (std::strcmp(name, TYPE_NAMES[type]) == 0)
            return type;
    }
    return -1;
}

} // namespace kv
