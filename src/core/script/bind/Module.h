// Registers free functions and engine-owned global objects:
//
//   bind::Module(L)
//       .function("quitGame", &quitGame, "Ends the game.")
//       .global("world", context.world, "The game's world.");   // World must be bound first
//
// The last argument is the registration's one line for the API reference.
//
// A global refers to an engine object that outlives the Lua state; Lua never
// frees it.
#pragma once

#include "core/script/bind/MakeCallable.h"
#include "core/script/bind/Registrar.h"

#include <lua.hpp>

namespace kv::bind {

class Module {
public:
    explicit Module(lua_State* L) : L_(L) {}

    template <typename F>
    Module& function(const char* name, F callable, const char* description = nullptr)
    {
        std::unique_ptr<Callable> bound = makeFunction(std::move(callable));
        bound->describe(description);
        registrar::addFunction(L_, name, std::move(bound));
        return *this;
    }

    template <typename T>
    Module& global(const char* name, T& object, const char* description = nullptr)
    {
        registrar::setGlobalObject(L_, typeIdOf<T>(), name, &object, description);
        return *this;
    }

private:
    lua_State* L_;
};

} // namespace kv::bind
