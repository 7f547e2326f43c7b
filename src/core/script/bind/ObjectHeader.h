// The userdata that carries a C++ object into Lua.
//
// Three kinds of object reach scripts:
// - borrowed: an engine object that outlives the Lua state (the published
//   globals, the cores); Lua holds its address and never frees it;
// - owned: a value created by a script (a Color, a Blender) or returned by
//   value; it lives inside the userdata and its destructor runs from __gc;
// - handle: an engine object that can die first; Lua holds only its handle,
//   resolved through the class's HandlePolicy on every use.
// The class of a userdata is found by the identity of its metatable in the
// Binding's index of class metatables, so a foreign userdata (a file of the io
// library) or an object of an unrelated class is never mistaken for the
// wanted one.
#pragma once

#include "core/script/bind/ClassRecord.h"

#include <cstdint>
#include <lua.hpp>
#include <new>
#include <type_traits>
#include <utility>

namespace kv::bind {

class Binding;

enum ObjectKind : uint8_t {
    OBJECT_BORROWED = 0,
    OBJECT_OWNED = 1,
    OBJECT_HANDLE = 2,
};

struct ObjectHeader {
    void* object = nullptr; // borrowed or owned object; null for handles and destroyed values
    uint64_t handle = 0;
    void (*destroy)(void* object) = nullptr; // owned values only
    ObjectKind kind = OBJECT_BORROWED;
};

enum FetchStatus : int32_t {
    FETCH_OK = 0,
    FETCH_NO_MATCH = 1, // not an object of the wanted class
    FETCH_GONE = 2,     // the right class, but its object no longer exists
    FETCH_CUT = 3,      // a text that holds a NUL byte, for a C text parameter
};

// The bound class of the value at `index`, or null when it is no object of ours.
const ClassRecord* classAt(lua_State* L, int index, const Binding& binding);

// Score of passing the value at `index` where a `want` is expected: the number
// of base steps, or -1 when it is not such an object.
int32_t matchObject(lua_State* L, int index, const Binding& binding, TypeId want);

// The object at `index` as a `want`.
FetchStatus fetchObject(lua_State* L, int index, const Binding& binding, TypeId want, void*& object);

// Whether the value at `index` is a handle whose class lets a gone object
// reach pointer parameters as null (HandlePolicy::goneAsNull).
bool goneReadsAsNull(lua_State* L, int index, const Binding& binding);

// The object of a userdata header of class `record`, resolving handles; null
// when the object is gone.
void* resolveObject(const ClassRecord& record, const ObjectHeader& header);

// Pushes an engine object as its class: a handle when the class has a handle
// policy, else a borrowed reference.
void pushReference(lua_State* L, const ClassRecord& record, void* object);

// Pushes a userdata with room for an owned value of `size` bytes aligned to
// `alignment`, without a metatable yet; returns its header and the storage.
ObjectHeader* newOwnedUserdata(lua_State* L, size_t size, size_t alignment, void*& storage);

// Gives the userdata on top of the stack the metatable of `record`.
void setClassMetatable(lua_State* L, const ClassRecord& record);

template <typename T>
void destroyValue(void* object)
{
    static_cast<T*>(object)->~T();
}

// Builds a T owned by a new userdata from `arguments`; the userdata is left on
// the stack. When the constructor throws, the half-made userdata has no
// metatable, so no destructor ever runs on it; the exception goes on.
template <typename T, typename... A>
void pushOwned(lua_State* L, const ClassRecord& record, A&&... arguments)
{
    static_assert(std::is_nothrow_destructible_v<T>, "script-owned values need a non-throwing destructor");
    void* storage = nullptr;
    ObjectHeader* header = newOwnedUserdata(L, sizeof(T), alignof(T), storage);
    T* object = new (storage) T(std::forward<A>(arguments)...);
    header->object = object;
    header->destroy = &destroyValue<T>;
    setClassMetatable(L, record);
}

// The metamethods every class metatable shares; their upvalue is the Binding.
int objectGc(lua_State* L);
int objectEq(lua_State* L);
int objectToString(lua_State* L);

} // namespace kv::bind
