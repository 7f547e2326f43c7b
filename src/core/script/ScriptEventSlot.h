// Raising an object's event: the global script function its event slot
// names is called at once, in protected mode, with the object as its one
// argument. Timers, the world and 2D items raise their events this way.
#pragma once

#include "core/script/EventSlots.h"
#include "core/script/bind/ClassRecord.h"

#include <cstdint>

struct lua_State;

namespace kv {

// Who raises the event, for messages: "type::[name]".
struct ScriptEventOwner {
    bind::TypeId type = nullptr; // the bound class the object is pushed as
    void* object = nullptr;
    const char* typeName = "";
    const char* name = "";
    // A failing handler is logged with Lua's message, or as "Unknown".
    bool reportScriptError = true;
};

class ScriptEventSlot {
public:
    // False for a null object (logged) or a handler that failed (logged);
    // true for an empty slot, a handler that ran, and while events are
    // blocked (nothing is called then). A slot naming no function calls
    // nothing.
    static bool call(lua_State* L, bool eventsBlocked, const EventSlots& slots, int32_t event,
        const ScriptEventOwner& owner);
    // The same for a handler name held elsewhere (a copy, when the slots may
    // change while it runs). Without a Lua state nothing is called.
    static bool callHandler(lua_State* L, bool eventsBlocked, const char* handler, const ScriptEventOwner& owner);
};

} // namespace kv
