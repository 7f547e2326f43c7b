// Registers free functions and engine-owned global objects:
//
//   bind::Module(L)
//       .function("quitGame", &quitGame)
//       .global("world", context.world);   // World must be bound first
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
    Module& function(const char* name, F callable)
    {
        registrar::addFunction(L_, name, makeFunction(std::move(callable)));
        return *this;
    }

    template <typename T>
    Module& global(const char* name, T& object)
    {
        registrar::setGlobalObject(L_, typeIdOf<T>(), name, &object);
        return *this;
    }

private:
    lua_State* L_;
};

} // namespace kv::bind
