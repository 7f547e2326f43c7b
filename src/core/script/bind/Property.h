// Read/write properties of bound classes, reached through the __index and
// __newindex metamethods of the class metatable.
#pragma once

#include "core/script/bind/Callable.h"

#include <lua.hpp>
#include <memory>
#include <string>

namespace kv::bind {

struct PropertyRecord {
    std::string name; // "Class.property", for messages
    std::unique_ptr<Callable> getter;
    std::unique_ptr<Callable> setter; // null for a read-only property
    std::string description;          // one line, for the API reference
};

// __index of classes with properties. Upvalues: the methods table, the
// properties table (name -> PropertyRecord light userdata), the Binding.
int indexObject(lua_State* L);

// __call of numbers, once a class has a method sharing its name with a
// property: (value, object, arguments...) calls the object's class's method
// with the object and the arguments; anything else is Lua's usual error.
// Upvalue: the Binding.
int callPropertyValue(lua_State* L);

// __newindex of every class. Upvalues: the properties table, the Binding, the
// ClassRecord.
int newIndexObject(lua_State* L);

} // namespace kv::bind
