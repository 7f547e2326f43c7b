// What the binding layer knows about one bound C++ class in one Lua state.
//
// A class is identified by the address of a per-type tag, so no RTTI is
// needed and two states can bind the same class independently. Base classes
// are linked with an upcast function each, which keeps multiple inheritance
// correct: a derived pointer is never reinterpreted as a base pointer.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

namespace kv::bind {

using TypeId = const void*;

template <typename T>
struct TypeTag {
    static constexpr char id = 0;
};

template <typename T>
constexpr TypeId typeIdOf()
{
    return &TypeTag<std::remove_cv_t<T>>::id;
}

// Objects that can die while scripts still hold them (scene objects, 2D items)
// are reached through a handle that is resolved on every use; a dead handle
// resolves to null and the script gets an error instead of a dangling pointer.
struct HandlePolicy {
    void* context = nullptr;
    // The object of `handle` (as the class's own type), or null when it is gone.
    void* (*resolve)(void* context, uint64_t handle) = nullptr;
    uint64_t (*toHandle)(void* context, void* object) = nullptr;
    // For classes whose members stand in for "no object" themselves: a gone
    // object reaches a pointer parameter as null instead of failing the call.
    // Parameters by reference still fail, so nothing dereferences it.
    bool goneAsNull = false;
};

class OverloadSet;
struct ClassRecord;
struct PropertyRecord;

struct BaseLink {
    const ClassRecord* base = nullptr;
    void* (*upcast)(void* derived) = nullptr;
};

struct ClassRecord {
    std::string name;
    TypeId type = nullptr;
    std::vector<BaseLink> bases;
    bool hasHandles = false;
    HandlePolicy handles;
    // Registry references of the class's Lua tables.
    int metatableRef = 0;
    const void* metatable = nullptr; // its identity, for the quick class test
    int methodsRef = 0;
    int propertiesRef = 0;
    bool hasProperties = false;
    bool hasMembers = false; // a method or property was added: bases must come first
    // Overload sets this class defined itself (inherited ones are hidden by a
    // new definition of the same name, as in C++).
    std::map<std::string, OverloadSet*> ownMethods;
    OverloadSet* constructors = nullptr;
    // What the class defined itself besides methods, for the API reference.
    std::map<std::string, const PropertyRecord*> ownProperties;
    std::map<std::string, double> constants;
    std::set<std::string> rawMethods;
    // One line each, beside their registrations, for the API reference.
    std::map<std::string, std::string> constantDescriptions;
    std::map<std::string, std::string> rawMethodDescriptions;
    // A remark of the registering code for script writers ("" for none).
    std::string note;
    // A method that shares its name with a number property: reading the name
    // gives the property's value, and calling that value with the object
    // first (`object:name(...)`) calls the method. One per class, so that the
    // call is never ambiguous.
    std::string calledPropertyName;
    OverloadSet* calledProperty = nullptr;
};

// `object` (of `record`'s class) as a `want`, or null when the class neither is
// nor derives from `want`. `depth` receives the number of base steps taken.
void* upcastTo(const ClassRecord& record, void* object, TypeId want, int32_t& depth);

// True when `record`'s class is `want` or derives from it.
bool derivesFrom(const ClassRecord& record, TypeId want, int32_t& depth);

} // namespace kv::bind
