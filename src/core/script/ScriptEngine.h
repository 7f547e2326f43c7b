// Runs the game's Lua 5.1 scripts: one state for the life of the process, the
// six global functions (msg, dbg, log, console, sendEvent, call), the script
// modules in their fixed order, every .lua file of the packages, then the
// script functions system_script_precompilation and system_reset.
//
// Afterwards the engine reaches the scripts only by global function name: at
// once (run, test, callEventNow) or through the event queue that the message
// pump empties after each frame. Failures are logged and reported as false;
// nothing throws out of the engine.
#pragma once

#include "core/script/ScriptCallSite.h"
#include "core/script/ScriptEvent.h"
#include "core/script/ScriptEventQueue.h"
#include "core/script/ScriptModules.h"
#include "core/script/ScriptSourceSet.h"

#include <cstdint>
#include <lua.hpp>
#include <memory>
#include <string>

namespace kv {

namespace bind {
class LuaState;
}

class DataStream;
class ScriptContext;
class ScriptHost;

// What ScriptEngine::runChecked did.
enum ScriptRunResult : int32_t {
    SCRIPT_RUN_CALLED = 0,  // the function ran to its end
    SCRIPT_RUN_RAISED = 1,  // the function raised an error (logged)
    SCRIPT_RUN_BLOCKED = 2, // events are blocked: nothing was called
    SCRIPT_RUN_REFUSED = 3, // no such Lua function (logged)
};

class ScriptEngine {
public:
    static constexpr int32_t EVENTS_PER_DISPATCH = 50;
    static constexpr int32_t MAX_EVENT_ARGUMENTS = 5;

    ScriptEngine(ScriptContext& context, ScriptHost& host);
    ~ScriptEngine();
    ScriptEngine(const ScriptEngine&) = delete;
    ScriptEngine& operator=(const ScriptEngine&) = delete;

    // Opens the state, registers everything, loads the sources and runs the
    // system functions; true when system_reset could be called.
    [[nodiscard]] bool initialize();
    // The first step of initialize: a new state with everything scripts can
    // reach registered, and no source loaded. The API reference is made
    // from it.
    [[nodiscard]] bool openState();
    // Empties the queue, releases the sources and closes the state.
    void shutdown();

    lua_State* state() const;
    ScriptHost& host() { return host_; }
    ScriptContext& context() { return context_; }
    ScriptModules& modules() { return modules_; }
    const ScriptSourceSet& sources() const { return *sources_; }
    ScriptCallSite& callSite() { return *callSite_; }

    // Calls the global Lua function `name` with one text argument or none.
    // True in every case but a failed name check, also after a Lua error
    // (runChecked tells that apart).
    [[nodiscard]] bool run(const char* name, const char* argument = nullptr);
    ScriptRunResult runChecked(const char* name, const char* argument = nullptr);
    // Calls `name` without arguments and answers its result as a boolean; an
    // error's text stands in the result's place (so the answer is true).
    bool test(const char* name);
    // True when `name` is a global function defined in a Lua chunk.
    bool checkFunction(const char* name);
    // The engine of the Lua function call: calls the event at once for one
    // result, which it leaves on the stack when it returns true.
    [[nodiscard]] bool callNow(const ScriptEvent& event);
    // Logs the call-site record.
    void printCallInfo();
    // What went wrong last, in the words of whoever refused: Lua's message
    // (source and line) for a source that did not load or a call that
    // raised, or the name check's refusal; "" until something failed.
    const std::string& lastFailure() const { return lastFailure_; }

    // The script-side record of a saved game: the trigger's handler names,
    // then the world's event slots. Bytes handled or the first negative result.
    [[nodiscard]] int32_t saveState(DataStream& stream) const;
    [[nodiscard]] int32_t loadState(DataStream& stream);

    // Event queue (ScriptEngineEvents.cpp).
    //
    // Sets the event's label and queues a copy; true.
    [[nodiscard]] bool postEvent(const char* label, ScriptEvent& event);
    // Queues a call of the function `text` without arguments; nothing for a
    // null or empty text.
    void postEventText(const char* text);
    // Queues a copy of the event, unless events are blocked (then logged).
    void queueEvent(const ScriptEvent& event);
    // Runs at most 50 queued events in order, each with the session's
    // loadEnabled flag set.
    void dispatchEvents();
    // Calls the event's function at once; true when it ran without error.
    [[nodiscard]] bool callEvent(const ScriptEvent& event);
    // Sets the event's label and calls it at once, blocked or not.
    [[nodiscard]] bool callEventNow(const char* label, ScriptEvent& event);
    void clearEvents() { events_.clear(); }
    const ScriptEventQueue& events() const { return events_; }

private:
    void registerModules();
    void collectSources();
    // False with the reason logged; `luaMessage` receives Lua's own error
    // text (source and line) when Lua refused the chunk or its run.
    [[nodiscard]] bool loadSource(ScriptSource& source, std::string& luaMessage);

    ScriptContext& context_;
    ScriptHost& host_;
    std::unique_ptr<bind::LuaState> lua_;
    std::unique_ptr<ScriptSourceSet> sources_;
    ScriptEventQueue events_;
    std::unique_ptr<ScriptCallSite> callSite_;
    ScriptModules modules_;
    std::string lastFailure_;
};

} // namespace kv
