// The script class Variable and the variable globals: `globals` and
// `locales` (the roots of the two stores, nil for a store without a tree)
// and the temporary roots locales_temp1 onward.
//
// Scripts hold cells through handles; a cell that dies (a cleared parent, a
// reloaded store) gives the script an error on its next use.
#pragma once

#include <cstdint>
#include <lua.hpp>
#include <string_view>

namespace kv {

class PathTable;
class ResourceDB;
class ScriptVariable;
class VariablesCore;

// What the members dump, restore_from_resource, tools_save and tools_load
// work with; a member whose service is missing logs and answers false.
struct VariableServices {
    PathTable* paths = nullptr;
    ResourceDB* resources = nullptr;
};

// The still-frame builders behind image_Create and image_Replace, set by the
// 2D screens when they exist; until then the members log and answer false.
struct VariableImageHooks {
    bool (*create)(ScriptVariable& cell) = nullptr;
    bool (*replaceByElement)(ScriptVariable& cell, std::string_view name, std::string_view element,
                             bool flag) = nullptr;
    bool (*replaceByRow)(ScriptVariable& cell, std::string_view name, int32_t row, bool flag) = nullptr;
};
void setVariableImageHooks(const VariableImageHooks& hooks);

// Registers the class and publishes the globals, making the temporary roots
// first (the variable module of the script registration).
void registerVariableScript(lua_State* L, VariablesCore& core, const VariableServices& services = {});

} // namespace kv
