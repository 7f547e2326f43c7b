/*
 * Keeps the C++ records behind one Lua state and builds the registry tables each bound class
 * needs. attach stores the Binding's address in the registry, where find reads it back, and makes
 * the __eq function that addClass then puts into each metatable, so attach has to come first. The
 * records are heap-allocated, because Lua closures and other records hold their addresses.
 * Failures are kept as text and returned as CALL_FAILED, without raising a Lua error here.
 */
#include "core/script/bind/Binding.h"

#include "core/script/bind/ObjectHeader.h"

#include <utility>

namespace kv::bind {

namespace {

// Only the address matters: it is a registry key that no other code produces by accident.
const char BINDING_KEY = 0;

} // namespace

Binding::Binding() = default;
Binding::~Binding() = default;

void Binding::attach(lua_State* L)
{
    lua_pushlightuserdata(L, const_cast<char*>(&BINDING_KEY));
    lua_pushlightuserdata(L, this);
    lua_rawset(L, LUA_REGISTRYINDEX);
    lua_pushlightuserdata(L, this);
    lua_pushcclosure(L, objectEq, 1);
    equalityRef = luaL_ref(L, LUA_REGISTRYINDEX);
}

Binding* Binding::find(lua_State* L)
{
    lua_pushlightuserdata(L, const_cast<char*>(&BINDING_KEY));
    lua_rawget(L, LUA_REGISTRYINDEX);
    // Without an attached Binding the lookup gives nil, for which lua_touserdata returns null.
    auto* binding = static_cast<Binding*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return binding;
}

ClassRecord& Binding::addClass(lua_State* L, TypeId type, const char* name)
{
    // operator[] inserts an empty slot for a new type, so classes_ already counts this class when
    // indexMetatable checks the table size.
    std::unique_ptr<ClassRecord>& slot = classes_[type];
    if (slot)
        return *slot;
    slot = std::make_unique<ClassRecord>();
    ClassRecord& record = *slot;
    record.name = name;
    record.type = type;
    classOrder_.push_back(&record);

    lua_newtable(L);
    record.methodsRef = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_newtable(L);
    record.propertiesRef = luaL_ref(L, LUA_REGISTRYINDEX);

    lua_newtable(L);
    record.metatable = lua_topointer(L, -1);
    lua_pushlightuserdata(L, this);
    lua_pushcclosure(L, objectGc, 1);
    lua_setfield(L, -2, "__gc");
    lua_rawgeti(L, LUA_REGISTRYINDEX, equalityRef);
    lua_setfield(L, -2, "__eq");
    lua_pushlightuserdata(L, this);
    lua_pushcclosure(L, objectToString, 1);
    lua_setfield(L, -2, "__tostring");
    lua_rawgeti(L, LUA_REGISTRYINDEX, record.methodsRef);
    lua_setfield(L, -2, "__index");
    lua_rawgeti(L, LUA_REGISTRYINDEX, record.propertiesRef);
    lua_pushlightuserdata(L, this);
    lua_pushlightuserdata(L, &record);
    // The upvalues are, in order, the properties table, this Binding and the record.
    lua_pushcclosure(L, newIndexObject, 3);
    lua_setfield(L, -2, "__newindex");
    record.metatableRef = luaL_ref(L, LUA_REGISTRYINDEX);
    indexMetatable(record);
    return record;
}

// The metatables stay in the registry for the life of the state, so their
// addresses identify them.
void Binding::indexMetatable(const ClassRecord& record)
{
    // Eight classes ask for 18 slots, so 16 grow to 32. The re-inserting calls below then find 18
    // within 32 and do not grow again.
    if ((classes_.size() + 1) * 2 > metatableSlots_.size()) {
        std::vector<MetatableSlot> old = std::move(metatableSlots_);
        metatableSlots_.assign(old.empty() ? 16 : old.size() * 2, MetatableSlot{});
        for (const MetatableSlot& entry : old)
            if (entry.metatable)
                indexMetatable(*entry.record);
    }
    const size_t mask = metatableSlots_.size() - 1;
    size_t slot = slotOf(record.metatable, mask);
    // Probing ends because at least half the slots stay empty.
    while (metatableSlots_[slot].metatable)
        slot = (slot + 1) & mask;
    metatableSlots_[slot] = MetatableSlot{record.metatable, &record};
}

const ClassRecord* Binding::findClass(TypeId type) const
{
    const auto found = classes_.find(type);
    return found == classes_.end() ? nullptr : found->second.get();
}

std::string Binding::className(TypeId type) const
{
    const ClassRecord* record = findClass(type);
    return record ? record->name : "?";
}

OverloadSet& Binding::newOverloadSet(std::string name, int32_t firstArgument)
{
    overloadSets_.push_back(std::make_unique<OverloadSet>(*this, std::move(name), firstArgument));
    return *overloadSets_.back();
}

PropertyRecord& Binding::newProperty(std::string name)
{
    properties_.push_back(std::make_unique<PropertyRecord>());
    properties_.back()->name = std::move(name);
    return *properties_.back();
}

int32_t Binding::runtimeError(lua_State* L, std::string text) noexcept
{
    // The member keeps the text alive after the return, so errorText can still give it once the
    // call's C++ objects are gone.
    errorText_ = std::move(text);
    if (runtimeErrorCallback_) {
        // An exception leaving this noexcept function would terminate the process.
        try {
            runtimeErrorCallback_(L, errorText_.c_str());
        } catch (...) {
        }
    }
    return CALL_FAILED;
}

int32_t Binding::castFailed(lua_State* L, std::string text) noexcept
{
    errorText_ = std::move(text);
    if (castFailedCallback_) {
        try {
            castFailedCallback_(L, errorText_.c_str());
        } catch (...) {
        }
    }
    return CALL_FAILED;
}

} // namespace kv::bind
