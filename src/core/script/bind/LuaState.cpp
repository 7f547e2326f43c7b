/*
 * Creates and closes one Lua state and supplies its allocator and panic function. The Binding is
 * made before the state and destroyed after it closes, because Lua hands it to the allocator as
 * user data, even while lua_close is freeing memory.
 */
#include "core/script/bind/LuaState.h"

#include "core/log/Logger.h"

#include <cstdio>
#include <cstdlib>

namespace kv::bind {

LuaState::LuaState() : binding_(std::make_unique<Binding>())
{
    state_ = lua_newstate(&LuaState::allocate, binding_.get());
    if (!state_)
        return;
    lua_atpanic(state_, &LuaState::panic);
    binding_->attach(state_);
}

LuaState::~LuaState()
{
    if (state_)
        lua_close(state_);
}

void* LuaState::allocate(void* userData, void* block, size_t, size_t newSize)
{
    if (newSize == 0) {
        std::free(block);
        return nullptr;
    }
    void* moved = std::realloc(block, newSize);
    if (!moved && static_cast<const Binding*>(userData)->nativeDepth > 0) {
        std::fprintf(stderr, "Lua: out of memory in native code (%zu bytes)\n", newSize);
        // An exception from the logger must neither unwind into Lua's C frames nor skip the abort
        // below.
        try {
            logger().systemError("Lua: out of memory in native code (%zu bytes)", newSize);
        } catch (...) {
        }
        std::abort();
    }
    return moved;
}

int LuaState::panic(lua_State* L)
{
    const char* text = lua_tostring(L, -1);
    try {
        logger().systemError("Lua panic: %s", text ? text : "(no message)");
    } catch (...) {
    }
    return 0;
}

} // namespace kv::bind
