// One Lua 5.1 state with its binding layer.
//
// The state's allocator is the C library's. Lua raises its memory error by
// longjmp, which must never cross a C++ frame; so while native code called
// from Lua runs (Binding::nativeDepth above 0) a failed allocation is logged
// and stops the process. Anywhere else Lua gets null and raises its usual
// "not enough memory" error. An error raised outside every protected call is
// logged by the panic function before Lua ends the process.
#pragma once

#include "core/script/bind/Binding.h"

#include <lua.hpp>
#include <memory>

namespace kv::bind {

class LuaState {
public:
    // Opens the state; get() is null when that failed.
    LuaState();
    // Closes the state (running every __gc), then frees the binding.
    ~LuaState();
    LuaState(const LuaState&) = delete;
    LuaState& operator=(const LuaState&) = delete;

    lua_State* get() const { return state_; }
    Binding& binding() { return *binding_; }

private:
    static void* allocate(void* userData, void* block, size_t oldSize, size_t newSize);
    static int panic(lua_State* L);

    std::unique_ptr<Binding> binding_;
    lua_State* state_ = nullptr;
};

} // namespace kv::bind
