/*
 * Wraps C++ objects in userdata and finds them again when scripts pass them back. Creation
 * allocates a block, fills the ObjectHeader at its start and sets the class metatable last; lookup
 * goes the other way, from metatable to ClassRecord to header to object. The type tests, fetches
 * and metamethods here share headerAt for that first step, so they agree on which values are bound
 * objects.
 */
#include "core/script/bind/ObjectHeader.h"

#include "core/script/bind/Binding.h"

#include <cstdint>

namespace kv::bind {

namespace {

// A light userdata can carry one of our metatables only through the debug
// library, which can break anything anyway; so lua_touserdata, which also
// answers the header, is the type test.
ObjectHeader* headerAt(lua_State* L, int index, const Binding& binding, const ClassRecord*& record)
{
    record = nullptr;
    auto* header = static_cast<ObjectHeader*>(lua_touserdata(L, index));
    if (!header || !lua_getmetatable(L, index))
        return nullptr;
    const void* metatable = lua_topointer(L, -1);
    // Pops the metatable, so the stack is unchanged on every path; lua_getmetatable pushes nothing
    // when it answers 0.
    lua_settop(L, -2);
    record = binding.classOfMetatable(metatable);
    return record ? header : nullptr;
}

const Binding& upvalueBinding(lua_State* L)
{
    return *static_cast<const Binding*>(lua_touserdata(L, lua_upvalueindex(1)));
}

} // namespace

const ClassRecord* classAt(lua_State* L, int index, const Binding& binding)
{
    const ClassRecord* record = nullptr;
    headerAt(L, index, binding, record);
    return record;
}

int32_t matchObject(lua_State* L, int index, const Binding& binding, TypeId want)
{
    const ClassRecord* record = classAt(L, index, binding);
    if (!record)
        return -1;
    int32_t depth = 0;
    // An exact class scores 0, since depth is still untouched, and a base scores the steps counted
    // by derivesFrom. Lower is therefore the closer fit when overloads are compared.
    return record->type == want || derivesFrom(*record, want, depth) ? depth : -1;
}

bool goneReadsAsNull(lua_State* L, int index, const Binding& binding)
{
    const ClassRecord* record = classAt(L, index, binding);
    return record && record->hasHandles && record->handles.goneAsNull;
}

void* resolveObject(const ClassRecord& record, const ObjectHeader& header)
{
    // Borrowed and owned objects are read straight from the header. An owned value already
    // destroyed has a null object there, so it counts as gone, just like a handle that no longer
    // resolves.
    if (header.kind != OBJECT_HANDLE)
        return header.object;
    return record.hasHandles && record.handles.resolve ? record.handles.resolve(record.handles.context, header.handle)
                                                       : nullptr;
}

FetchStatus fetchObject(lua_State* L, int index, const Binding& binding, TypeId want, void*& object)
{
    object = nullptr;
    const ClassRecord* record = nullptr;
    const ObjectHeader* header = headerAt(L, index, binding, record);
    if (!header)
        return FETCH_NO_MATCH;
    int32_t depth = 0;
    const bool exact = record->type == want;
    if (!exact && !derivesFrom(*record, want, depth))
        return FETCH_NO_MATCH;
    // The class is checked before resolving, so an object of an unrelated class reports
    // FETCH_NO_MATCH even when it is gone.
    void* own = resolveObject(*record, *header);
    if (!own)
        return FETCH_GONE;
    // The resolved address is that of the record's own class; a base is reached through upcastTo,
    // with the depth derivesFrom found.
    object = exact ? own : upcastTo(*record, own, want, depth);
    return FETCH_OK;
}

void setClassMetatable(lua_State* L, const ClassRecord& record)
{
    lua_rawgeti(L, LUA_REGISTRYINDEX, record.metatableRef);
    lua_setmetatable(L, -2);
}

void pushReference(lua_State* L, const ClassRecord& record, void* object)
{
    auto* header = static_cast<ObjectHeader*>(lua_newuserdata(L, sizeof(ObjectHeader)));
    new (header) ObjectHeader{};
    if (record.hasHandles) {
        header->kind = OBJECT_HANDLE;
        // Only the handle is kept, not the address, so later uses must go through resolveObject.
        header->handle = record.handles.toHandle(record.handles.context, object);
    } else {
        header->kind = OBJECT_BORROWED;
        header->object = object;
    }
    setClassMetatable(L, record);
}

// The header's object and destroy stay null until the caller has built the value, so objectGc
// would skip a block whose constructor failed.
ObjectHeader* newOwnedUserdata(lua_State* L, size_t size, size_t alignment, void*& storage)
{
    // Lua aligns userdata for double and pointers only; stricter types get
    // their alignment inside the block.
    const size_t slack = alignment > alignof(ObjectHeader) ? alignment - 1 : 0;
    auto* header = static_cast<ObjectHeader*>(lua_newuserdata(L, sizeof(ObjectHeader) + slack + size));
    new (header) ObjectHeader{};
    header->kind = OBJECT_OWNED;
    auto address = reinterpret_cast<uintptr_t>(header + 1);
    // Rounds up to the next multiple of alignment: with 16, address 1000 becomes (1000 + 15) / 16
    // * 16 = 1008. The shift is at most alignment - 1, which the slack covers; without slack the
    // address is already aligned and stays put.
    address = (address + alignment - 1) / alignment * alignment;
    storage = reinterpret_cast<void*>(address);
    return header;
}

int objectGc(lua_State* L)
{
    const ClassRecord* record = nullptr;
    ObjectHeader* header = headerAt(L, 1, upvalueBinding(L), record);
    if (header && header->kind == OBJECT_OWNED && header->object && header->destroy) {
        void* object = header->object;
        header->object = nullptr; // a second __gc (called by a script) finds nothing
        header->destroy(object);
    }
    return 0;
}

int objectEq(lua_State* L)
{
    const ClassRecord* leftClass = nullptr;
    const ClassRecord* rightClass = nullptr;
    const ObjectHeader* left = headerAt(L, 1, upvalueBinding(L), leftClass);
    const ObjectHeader* right = headerAt(L, 2, upvalueBinding(L), rightClass);
    bool equal = false;
    // Each push makes a new userdata, so equality compares the handle or address inside. Both
    // sides need the same class record: one address pushed as two classes compares unequal, and so
    // do two destroyed values, whose objects are null.
    if (left && right && leftClass == rightClass && left->kind == right->kind)
        equal = left->kind == OBJECT_HANDLE ? left->handle == right->handle
                                            : left->object != nullptr && left->object == right->object;
    lua_pushboolean(L, equal ? 1 : 0);
    return 1;
}

int objectToString(lua_State* L)
{
    const ClassRecord* record = nullptr;
    const ObjectHeader* header = headerAt(L, 1, upvalueBinding(L), record);
    if (!header)
        lua_pushstring(L, "object");
    else if (header->kind == OBJECT_HANDLE)
        lua_pushfstring(L, "%s: #%d", record->name.c_str(), static_cast<int>(header->handle));
    else
        lua_pushfstring(L, "%s: %p", record->name.c_str(), header->object);
    return 1;
}

} // namespace kv::bind
