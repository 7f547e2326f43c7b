// The Lua API reference (docs/lua-api.md), written from a Lua state whose
// script registrations are done: every global the engine adds to Lua 5.1's
// own, every bound class with its constructors, methods (one line per
// overload), properties and constants, as the binding layer recorded them,
// each with the one line its registration gives it. A registration without
// its line refuses the whole reference, so a class cannot land without its
// meanings.
//
// The globals are found by comparing the state with a fresh Lua state that
// has only the standard libraries, so a global that no registration
// describes is still listed.
#pragma once

#include <lua.hpp>
#include <string>
#include <vector>

namespace kv::luadoc {

struct ReferenceInput {
    // The registered state; it must carry a binding layer.
    lua_State* state = nullptr;
    // The titles of the script modules whose classes are still to come.
    std::vector<std::string> modulesToCome;
    // The command that rewrites the reference, named in its header.
    std::string regenerate;
    // Markdown put before the lists: what scripts must know that no single
    // registration says (the functions the engine calls, and the like).
    std::string introduction;
};

struct LuaApiReference {
    // The reference as Markdown; the same registrations give the same bytes.
    // Empty when a registration has no description or the state no binding.
    std::string text;
    // Each registration without its one line ("World.quitGame", "Color.r",
    // "Color()", "global function call"), or whose line is not one line.
    std::vector<std::string> undescribed;
};

LuaApiReference writeLuaApiReference(const ReferenceInput& input);

// "" when the two texts are equal; otherwise where they first differ: the
// line number and both lines.
std::string firstDifference(const std::string& committed, const std::string& generated);

} // namespace kv::luadoc
