/*
 * Fills the Lua tables behind each bound class and publishes classes, functions and engine objects
 * as globals. A ClassRecord holds registry references to the class's metatable, methods table and
 * properties table; the functions here change those tables and note members in the record as well.
 * Work on a class runs from beginClass through addBase to the members, because a base's tables are
 * copied into the class rather than linked to it. Global functions and objects need no record of
 * their own, only the Binding found from the state.
 */
#include "core/script/bind/Registrar.h"

#include "core/script/bind/Binding.h"
#include "core/script/bind/ObjectHeader.h"
#include "core/script/bind/OverloadSet.h"
#include "core/script/bind/Property.h"

#include <stdexcept>
#include <string>

namespace kv::bind::registrar {

namespace {

// Throws instead of answering null, so callers use the result unchecked.
Binding& bindingOf(lua_State* L)
{
    Binding* binding = Binding::find(L);
    if (!binding)
        throw std::logic_error("the Lua state has no binding layer");
    return *binding;
}

// Expects the value on top of the stack and pops it. lua_rawset wants the key below the value,
// hence the insert; being raw, it also bypasses any __newindex of the globals table.
void setRawGlobal(lua_State* L, const char* name)
{
    lua_pushstring(L, name);
    lua_insert(L, -2);
    lua_rawset(L, LUA_GLOBALSINDEX);
}

// Copies every entry of the table `fromRef` into the table `toRef`.
void copyTable(lua_State* L, int fromRef, int toRef)
{
    lua_rawgeti(L, LUA_REGISTRYINDEX, toRef);
    lua_rawgeti(L, LUA_REGISTRYINDEX, fromRef);
    lua_pushnil(L);
    while (lua_next(L, -2)) {
        // lua_next needs the original key to go on, so a copy of it goes under the value for
        // lua_rawset to consume. The stack is then target, source, key, key, value, which puts the
        // target at -5. A key the target already has is overwritten.
        lua_pushvalue(L, -2);
        lua_insert(L, -2);
        lua_rawset(L, -5);
    }
    lua_pop(L, 2);
}

// Classes with properties look keys up through indexObject; others index
// their methods table directly, which is faster.
void useIndexFunction(lua_State* L, Binding& binding, ClassRecord& record)
{
    // The closure holds the tables themselves, so entries added later are found without building
    // it again; once per class is enough.
    if (record.hasProperties)
        return;
    record.hasProperties = true;
    lua_rawgeti(L, LUA_REGISTRYINDEX, record.metatableRef);
    lua_pushliteral(L, "__index");
    // These become upvalues 1 to 3 of indexObject: methods, properties, binding. The binding is a
    // bare pointer and has to outlive the closure.
    lua_rawgeti(L, LUA_REGISTRYINDEX, record.methodsRef);
    lua_rawgeti(L, LUA_REGISTRYINDEX, record.propertiesRef);
    lua_pushlightuserdata(L, &binding);
    lua_pushcclosure(L, indexObject, 3);
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

// Takes the value from the top of the stack. A copy of it is stored, and the final pop removes
// both the table and the original.
void setMethodsEntry(lua_State* L, ClassRecord& record, const char* name)
{
    lua_rawgeti(L, LUA_REGISTRYINDEX, record.methodsRef);
    lua_pushstring(L, name);
    lua_pushvalue(L, -3);
    lua_rawset(L, -3);
    lua_pop(L, 2);
}

// Numbers are never callable in plain Lua; with this the number a property
// read gives calls its class's method of the same name when the object comes
// first, which is what `object:name(...)` does.
void installNumberCall(lua_State* L, Binding& binding)
{
    if (binding.numberCallInstalled)
        return;
    binding.numberCallInstalled = true;
    lua_pushnumber(L, 0);
    // All numbers of a Lua state share one metatable, so the sample 0 is enough to reach it. An
    // existing one is extended, since replacing it would drop its other metamethods.
    if (!lua_getmetatable(L, -1)) {
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_setmetatable(L, -3);
    }
    lua_pushliteral(L, "__call");
    lua_pushlightuserdata(L, &binding);
    lua_pushcclosure(L, callPropertyValue, 1);
    lua_rawset(L, -3);
    lua_pop(L, 2);
}

// `name` is both a method and a property of the class: the method leaves the
// methods table (reads must reach the property) and is called on the value.
void makeCalledProperty(lua_State* L, Binding& binding, ClassRecord& record, const std::string& name)
{
    // There is one such slot per class, and addBase fills it from a base too, so an inherited name
    // also counts. The same name may come again, which happens with each further overload of the
    // method.
    if (record.calledProperty && record.calledPropertyName != name)
        throw std::logic_error(record.name + ": only one method may share its name with a property (" +
                               record.calledPropertyName + ", " + name + ")");
    record.calledPropertyName = name;
    record.calledProperty = record.ownMethods.at(name);
    lua_rawgeti(L, LUA_REGISTRYINDEX, record.methodsRef);
    lua_pushstring(L, name.c_str());
    lua_pushnil(L);
    lua_rawset(L, -3);
    lua_pop(L, 1);
    installNumberCall(L, binding);
}

} // namespace

// The global is the methods table itself, not a copy, so methods and constants added later show up
// under it.
ClassRecord& beginClass(lua_State* L, TypeId type, const char* name)
{
    Binding& binding = bindingOf(L);
    if (binding.findClass(type))
        throw std::logic_error(std::string("class bound twice: ") + name);
    ClassRecord& record = binding.addClass(L, type, name);
    lua_rawgeti(L, LUA_REGISTRYINDEX, record.methodsRef);
    setRawGlobal(L, name);
    return record;
}

// The copy is a snapshot: what the base gains afterwards does not reach this class. The base's
// tables already hold what it copied from its own bases, so one copy brings the whole chain. When
// two bases share a name, the one added later wins.
void addBase(lua_State* L, ClassRecord& record, TypeId base, void* (*upcast)(void*))
{
    Binding& binding = bindingOf(L);
    const ClassRecord* baseRecord = binding.findClass(base);
    if (!baseRecord)
        throw std::logic_error(record.name + ": its base class is not bound yet");
    // Copying at this point would overwrite the class's own methods with the base's entries of the
    // same name.
    if (record.hasMembers)
        throw std::logic_error(record.name + ": base classes come before members");
    record.bases.push_back(BaseLink{baseRecord, upcast});
    copyTable(L, baseRecord->methodsRef, record.methodsRef);
    copyTable(L, baseRecord->propertiesRef, record.propertiesRef);
    if (baseRecord->calledProperty) {
        record.calledPropertyName = baseRecord->calledPropertyName;
        record.calledProperty = baseRecord->calledProperty;
    }
    if (baseRecord->hasProperties)
        useIndexFunction(L, binding, record);
}

// Overloads gather in one set per class and name. Inherited methods are not in ownMethods, so a
// method that repeats a base's name starts a new set and replaces the copied entry instead of
// joining its overloads.
void addMethod(lua_State* L, ClassRecord& record, const char* name, std::unique_ptr<Callable> callable)
{
    Binding& binding = bindingOf(L);
    record.hasMembers = true;
    OverloadSet*& set = record.ownMethods[name];
    if (!set)
        set = &binding.newOverloadSet(record.name + "." + name, 1);
    set->add(std::move(callable));
    set->pushFunction(L);
    setMethodsEntry(L, record, name);
    // setMethodsEntry has just put the method back into the table, so it has to be taken out again
    // for each overload.
    if (record.ownProperties.count(name) != 0)
        makeCalledProperty(L, binding, record, name);
}

void addRawMethod(lua_State* L, ClassRecord& record, const char* name, lua_CFunction function,
                  const char* description)
{
    record.hasMembers = true;
    record.rawMethods.insert(name);
    record.rawMethodDescriptions[name] = description ? description : "";
    lua_pushcfunction(L, function);
    setMethodsEntry(L, record, name);
}

// The first constructor puts __call on a metatable of the methods table; later ones only join the
// set. copyTable copies entries, not metatables, so a derived class does not inherit constructors.
void addConstructor(lua_State* L, ClassRecord& record, std::unique_ptr<Callable> callable)
{
    Binding& binding = bindingOf(L);
    if (record.constructors) {
        record.constructors->add(std::move(callable));
        return;
    }
    record.constructors = &binding.newOverloadSet(record.name, 2);
    record.constructors->add(std::move(callable));
    lua_rawgeti(L, LUA_REGISTRYINDEX, record.methodsRef);
    lua_newtable(L);
    lua_pushliteral(L, "__call");
    record.constructors->pushFunction(L);
    lua_rawset(L, -3);
    lua_setmetatable(L, -2);
    lua_pop(L, 1);
}

void addProperty(lua_State* L, ClassRecord& record, const char* name, std::unique_ptr<Callable> getter,
                 std::unique_ptr<Callable> setter, const char* description)
{
    Binding& binding = bindingOf(L);
    record.hasMembers = true;
    PropertyRecord& property = binding.newProperty(record.name + "." + name);
    property.getter = std::move(getter);
    property.setter = std::move(setter);
    property.description = description ? description : "";
    lua_rawgeti(L, LUA_REGISTRYINDEX, record.propertiesRef);
    lua_pushstring(L, name);
    // Only the address is stored, so the PropertyRecord must stay where it is for as long as
    // scripts can reach the table.
    lua_pushlightuserdata(L, &property);
    lua_rawset(L, -3);
    lua_pop(L, 1);
    record.ownProperties[name] = &property;
    useIndexFunction(L, binding, record);
    // Counterpart of the check in addMethod, so the method and the property may be registered in
    // either order.
    if (record.ownMethods.count(name) != 0)
        makeCalledProperty(L, binding, record, name);
}

void addConstant(lua_State* L, ClassRecord& record, const char* name, lua_Number value, const char* description)
{
    lua_pushnumber(L, value);
    setMethodsEntry(L, record, name);
    record.constants[name] = value;
    record.constantDescriptions[name] = description ? description : "";
}

void setNote(ClassRecord& record, const char* text)
{
    record.note = text ? text : "";
}

void setHandles(ClassRecord& record, const HandlePolicy& policy)
{
    if (!policy.resolve || !policy.toHandle)
        throw std::logic_error(record.name + ": a handle policy needs resolve and toHandle");
    record.hasHandles = true;
    record.handles = policy;
}

void addFunction(lua_State* L, const char* name, std::unique_ptr<Callable> callable)
{
    Binding& binding = bindingOf(L);
    OverloadSet*& set = binding.globalFunction(name);
    if (!set)
        set = &binding.newOverloadSet(name, 1);
    set->add(std::move(callable));
    set->pushFunction(L);
    setRawGlobal(L, name);
}

void setGlobalObject(lua_State* L, TypeId type, const char* name, void* object, const char* description)
{
    // This throws for an unbound class, so the record looked up next is not null.
    declareGlobalObject(L, type, name, description);
    const ClassRecord* record = bindingOf(L).findClass(type);
    pushReference(L, *record, object);
    setRawGlobal(L, name);
}

void declareGlobalObject(lua_State* L, TypeId type, const char* name, const char* description)
{
    Binding& binding = bindingOf(L);
    const ClassRecord* record = binding.findClass(type);
    if (!record)
        throw std::logic_error(std::string("global ") + name + ": its class is not bound");
    binding.noteGlobalObject(name, *record, description ? description : "");
}

} // namespace kv::bind::registrar
