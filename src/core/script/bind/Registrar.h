// The untyped half of registration: building the Lua tables of classes,
// functions and globals. ClassBuilder and Module are thin typed layers over it.
//
// Registration runs from native code outside any protected call, before
// scripts run. Mistakes of the registering code (a base class added after
// members, an unbound class published as a global) throw std::logic_error.
#pragma once

#include "core/script/bind/Callable.h"
#include "core/script/bind/ClassRecord.h"

#include <lua.hpp>
#include <memory>

namespace kv::bind::registrar {

// Creates a class and publishes its class table as the global `name`: it
// holds the methods and constants, and calling it constructs an object.
ClassRecord& beginClass(lua_State* L, TypeId type, const char* name);

// Makes `base` (already bound) a base class: its methods, properties and
// constants are copied into the class. Must come before the class's members.
void addBase(lua_State* L, ClassRecord& record, TypeId base, void* (*upcast)(void*));

void addMethod(lua_State* L, ClassRecord& record, const char* name, std::unique_ptr<Callable> callable);
// Each `description` is the registration's one line for the API reference
// (null for none); a callable carries its own (Callable::describe).
void addRawMethod(lua_State* L, ClassRecord& record, const char* name, lua_CFunction function,
                  const char* description);
void addConstructor(lua_State* L, ClassRecord& record, std::unique_ptr<Callable> callable);
// A null setter makes the property read-only.
void addProperty(lua_State* L, ClassRecord& record, const char* name, std::unique_ptr<Callable> getter,
                 std::unique_ptr<Callable> setter, const char* description);
void addConstant(lua_State* L, ClassRecord& record, const char* name, lua_Number value, const char* description);
void setHandles(ClassRecord& record, const HandlePolicy& policy);
// A remark for script writers, shown in the API reference.
void setNote(ClassRecord& record, const char* text);

// A global function; a second one under the same name adds an overload.
void addFunction(lua_State* L, const char* name, std::unique_ptr<Callable> callable);
// Publishes an engine object of a bound class as a global.
void setGlobalObject(lua_State* L, TypeId type, const char* name, void* object, const char* description);
// Records that the global `name` holds an object of a bound class once the
// engine has it, without setting the global (for the API reference).
void declareGlobalObject(lua_State* L, TypeId type, const char* name, const char* description);

} // namespace kv::bind::registrar
