// The binding layer's record of one Lua state: the bound classes, the
// overload sets and properties behind the Lua functions, the three callbacks
// and the error text of the call that is failing.
//
// The Lua functions refer to these records by address, so the Binding must
// outlive its state; LuaState closes the state before it frees the Binding.
#pragma once

#include "core/script/bind/ClassRecord.h"
#include "core/script/bind/OverloadSet.h"
#include "core/script/bind/Property.h"

#include <cstdint>
#include <lua.hpp>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace kv::bind {

// Receives the text of a failure before the script gets it as an error.
using ErrorCallback = void (*)(lua_State* L, const char* text);

class Binding {
public:
    Binding();
    ~Binding();
    Binding(const Binding&) = delete;
    Binding& operator=(const Binding&) = delete;

    // Makes this the binding of L (once, right after the state is opened).
    void attach(lua_State* L);
    // The binding of L, or null when L has none.
    static Binding* find(lua_State* L);

    // Creates the record, metatable and methods table of a class; a second
    // call for the same type returns the existing record.
    ClassRecord& addClass(lua_State* L, TypeId type, const char* name);
    const ClassRecord* findClass(TypeId type) const;
    // The class whose metatable this is, or null; the hot test of every
    // object argument, so an open-addressed table of pointers.
    const ClassRecord* classOfMetatable(const void* metatable) const
    {
        if (metatableSlots_.empty())
            return nullptr;
        const size_t mask = metatableSlots_.size() - 1;
        for (size_t slot = slotOf(metatable, mask);; slot = (slot + 1) & mask) {
            const MetatableSlot& entry = metatableSlots_[slot];
            if (entry.metatable == metatable || !entry.metatable)
                return entry.record;
        }
    }
    // The class name for messages, "?" when the type is not bound.
    std::string className(TypeId type) const;
    // Every bound class, in the order they were bound.
    const std::vector<const ClassRecord*>& classes() const { return classOrder_; }

    OverloadSet& newOverloadSet(std::string name, int32_t firstArgument);
    PropertyRecord& newProperty(std::string name);
    // The overload set behind a global function of that name, if any.
    OverloadSet*& globalFunction(const std::string& name) { return globalFunctions_[name]; }
    const std::map<std::string, OverloadSet*>& globalFunctions() const { return globalFunctions_; }

    // What the API reference says of the globals that are no bound function:
    // engine objects published under a name (also those the engine publishes
    // only once their data exists), and plain lua_CFunctions with the
    // parameters and the behaviour their registering code describes.
    struct RawGlobal {
        std::string parameters;
        std::string description;
    };
    void noteGlobalObject(const std::string& name, const ClassRecord& record, const std::string& description)
    {
        globalObjects_[name] = &record;
        globalObjectDescriptions_[name] = description;
    }
    void noteRawGlobal(const std::string& name, RawGlobal note) { rawGlobals_[name] = std::move(note); }
    const std::map<std::string, const ClassRecord*>& globalObjects() const { return globalObjects_; }
    // What each global object is, one line beside its registration ("" for none).
    const std::string& globalObjectDescription(const std::string& name) const
    {
        static const std::string none;
        const auto found = globalObjectDescriptions_.find(name);
        return found == globalObjectDescriptions_.end() ? none : found->second;
    }
    const std::map<std::string, RawGlobal>& rawGlobals() const { return rawGlobals_; }

    void setRuntimeErrorCallback(ErrorCallback callback) { runtimeErrorCallback_ = callback; }
    void setCastFailedCallback(ErrorCallback callback) { castFailedCallback_ = callback; }

    // Record the text of a failing call, run the callback and return
    // CALL_FAILED. Never raise.
    int32_t runtimeError(lua_State* L, std::string text) noexcept;
    int32_t castFailed(lua_State* L, std::string text) noexcept;
    const std::string& errorText() const { return errorText_; }

    // Native code called from Lua in progress. Lua cannot unwind through C++
    // frames, so a Lua allocation that fails meanwhile stops the process (see
    // LuaState); a protected call from native code resets the count.
    int32_t nativeDepth = 0;

    // The shared __eq function (Lua compares metamethods by identity).
    int equalityRef = LUA_NOREF;
    // The error handler of protectedCall; LUA_NOREF for none.
    int errorHandlerRef = LUA_NOREF;
    // Numbers got their __call (see ClassRecord::calledProperty).
    bool numberCallInstalled = false;

private:
    struct MetatableSlot {
        const void* metatable = nullptr;
        const ClassRecord* record = nullptr;
    };
    static size_t slotOf(const void* metatable, size_t mask)
    {
        return static_cast<size_t>((reinterpret_cast<uintptr_t>(metatable) >> 4) * 0x9E3779B97F4A7C15ull >> 32) & mask;
    }
    void indexMetatable(const ClassRecord& record);

    std::unordered_map<TypeId, std::unique_ptr<ClassRecord>> classes_;
    std::vector<const ClassRecord*> classOrder_;
    std::vector<MetatableSlot> metatableSlots_; // power-of-two size, at most half full
    std::vector<std::unique_ptr<OverloadSet>> overloadSets_;
    std::vector<std::unique_ptr<PropertyRecord>> properties_;
    std::map<std::string, OverloadSet*> globalFunctions_;
    std::map<std::string, const ClassRecord*> globalObjects_;
    std::map<std::string, std::string> globalObjectDescriptions_;
    std::map<std::string, RawGlobal> rawGlobals_;
    ErrorCallback runtimeErrorCallback_ = nullptr;
    ErrorCallback castFailedCallback_ = nullptr;
    std::string errorText_;
};

// Counts native code in progress for the allocator (see Binding::nativeDepth).
class NativeScope {
public:
    explicit NativeScope(Binding& binding) : binding_(binding) { ++binding_.nativeDepth; }
    ~NativeScope() { --binding_.nativeDepth; }
    NativeScope(const NativeScope&) = delete;
    NativeScope& operator=(const NativeScope&) = delete;

private:
    Binding& binding_;
};

} // namespace kv::bind
