/*
 * Brings up a Lua state, loads the scripts into it and calls their global functions by name.
 * Start-up opens the state, collects the source names, loads and runs each chunk, then swaps the
 * error handler and runs the system functions; run, test and callNow work on that same state
 * afterwards. Calls note the stack top first and put it back when they are done, except a
 * successful callNow, which leaves its result there. Failures go to the log, and lastFailure_
 * keeps the text of some of them for the caller.
 */
#include "core/script/ScriptEngine.h"

#include "core/log/Logger.h"
#include "core/script/ScriptContext.h"
#include "core/script/ScriptErrorHandlers.h"
#include "core/script/ScriptGlobals.h"
#include "core/script/ScriptHost.h"
#include "core/script/bind/LuaState.h"
#include "core/script/bind/ProtectedCall.h"

#include <cstring>
#include <exception>
#include <string>

namespace kv {

namespace {

// Globals are read raw: no metamethod of the scripts runs outside a
// protected call.
void pushGlobal(lua_State* L, const char* name)
{
    // The raw get replaces the name with the global's value, or nil when there is none, so one
    // stack slot is used either way.
    lua_pushstring(L, name);
    lua_rawget(L, LUA_GLOBALSINDEX);
}

// Hands the whole source to Lua at the first request, nothing after.
const char* readSource(lua_State*, void* data, size_t* size)
{
    auto* source = static_cast<ScriptSource*>(data);
    *size = 0;
    if (!source) {
        // Lua calls this reader from inside lua_load, so an exception from the logger must not
        // pass through Lua's C frames.
        try {
            logger().error("Can't load lua file: source not defined");
        } catch (...) {
        }
        return nullptr;
    }
    // lua_load keeps asking until it gets null or a size of zero. The flag ends the chunk after
    // its single piece, and an empty text ends it at the first request.
    if (source->consumed || source->text.size() <= 0)
        return nullptr;
    source->consumed = true;
    *size = static_cast<size_t>(source->text.size());
    return reinterpret_cast<const char*>(source->text.data());
}

std::string boundedText(const char* text, size_t capacity)
{
    // The search for the terminator stops at the capacity, so an array filled to its last byte is
    // still read within its bounds.
    return std::string(text, strnlen(text, capacity));
}

} // namespace

ScriptEngine::ScriptEngine(ScriptContext& context, ScriptHost& host)
    : context_(context), host_(host), sources_(std::make_unique<ScriptSourceSet>()),
      callSite_(std::make_unique<ScriptCallSite>())
{
}

ScriptEngine::~ScriptEngine()
{
    shutdown();
}

lua_State* ScriptEngine::state() const
{
    // Null until openState succeeds and again after shutdown; checkFunction and callNow turn that
    // into a false answer.
    return lua_ ? lua_->get() : nullptr;
}

bool ScriptEngine::openState()
{
    auto lua = std::make_unique<bind::LuaState>();
    if (!lua->get())
        return logger().error("Cannot open LUA context. Script engine can't initialized.");
    // Taken over only once the new state is known to be open, so a failure above leaves lua_ as it
    // was.
    lua_ = std::move(lua);
    lua_State* L = lua_->get();
    luaL_openlibs(L);
    // newproxy lets a script give a value a Lua __gc, which Lua 5.1 runs
    // unprotected inside any allocation, including those of bound C++
    // functions: its error would unwind over C++ frames.
    lua_pushnil(L);
    lua_setfield(L, LUA_GLOBALSINDEX, "newproxy");
    registerScriptGlobals(L, *this);
    registerModules();
    return true;
}

bool ScriptEngine::initialize()
{
    if (!openState())
        return false;
    lua_State* L = state();
    collectSources();

    if (sources_->connectedState()) {
        logger().error("Lua sources already connected. Use refresh to re-load Lua source run-time");
        return logger().error("Cannot find script sources");
    }
    sources_->connect(L);
    // A source that fails does not end the loop, so one start logs every script that needs
    // mending.
    bool allLoaded = true;
    for (const auto& source : sources_->sources()) {
        std::string luaMessage;
        if (!loadSource(*source, luaMessage)) {
            // Lua's own words name the file and the line that went wrong; the
            // first source that failed is the one to mend first.
            if (allLoaded)
                lastFailure_ = luaMessage;
            allLoaded = logger().error("Can't load script resource [%s]", source->name);
            if (!luaMessage.empty())
                logger().error("%s", luaMessage.c_str());
        }
    }
    if (!allLoaded)
        return logger().error("Cannot find script sources");

    // The two runs below pass no argument and so go through protectedCall, which makes this
    // handler the one that words their errors.
    bind::setErrorHandler(L, decorateScriptError);
    if (host_.debugFlags() & DEBUG_SCRIPT_CALL_LOG)
        logger().scriptInfo("Script initialized. Run 'system_reset'");
    // Optional: a game need not precompile anything.
    (void)run("system_script_precompilation");
    // run is false only when the name check refuses. A system_reset that raises an error is
    // logged, but initialize still succeeds.
    if (!run("system_reset"))
        return logger().error("Can't execute script system reset: system_reset() is invalid");
    return true;
}

void ScriptEngine::shutdown()
{
    events_.clear();
    // The sources were connected to the state, so they are released while it is still open.
    sources_->release();
    lua_.reset();
}

void ScriptEngine::registerModules()
{
    lua_State* L = state();
    bind::setRuntimeErrorCallback(L, logScriptRuntimeError);
    bind::setCastFailedCallback(L, logScriptCastFailure);
    bind::setErrorHandler(L, reportProtectedCallFailure);
    // Each module that fails is logged; the others still work.
    (void)modules_.registerAll(L);
}

void ScriptEngine::collectSources()
{
    ScriptSourceProvider* provider = host_.scriptSources();
    // A host without a provider adds no names, and the loading loop then has nothing to do.
    if (!provider)
        return;
    for (const std::string& name : provider->scriptNames())
        sources_->add(name.c_str());
}

// Compiles the text into a chunk and then runs the chunk, since it is the run that defines the
// script's global functions. Both steps can fail, and each leaves Lua's error on the stack for
// luaMessage.
bool ScriptEngine::loadSource(ScriptSource& source, std::string& luaMessage)
{
    ScriptSourceProvider* provider = host_.scriptSources();
    std::string fileName;
    if (!provider || !provider->findScript(source.name, fileName))
        return logger().error("PANIC: not found Lua resource [%s]", source.name);
    source.text.release();
    if (!provider->readScript(source.name, source.text))
        return logger().error("Can't load Lua resource code [%s]", source.name);

    lua_State* L = state();
    const int top = lua_gettop(L);
    source.consumed = false;
    const std::string chunkName = "@" + fileName;
    const int loaded = lua_load(L, readSource, &source, chunkName.c_str());
    // The compiled chunk no longer needs the text, so it is freed before the chunk runs, whether
    // or not loading worked.
    source.text.release();
    if (loaded != 0) {
        // Copied before the stack is cut, because the text belongs to the Lua value in that slot.
        luaMessage = scriptErrorText(L, -1);
        lua_settop(L, top);
        return logger().error("Fail to load Lua file :[%s]", source.name);
    }
    const int ran = bind::plainProtectedCall(L, 0, 0);
    if (ran != 0)
        luaMessage = scriptErrorText(L, -1);
    lua_settop(L, top);
    if (ran != 0)
        return logger().error("Fail to compile Lua file :[%s]", source.name);
    return true;
}

bool ScriptEngine::run(const char* name, const char* argument)
{
    return runChecked(name, argument) != SCRIPT_RUN_REFUSED;
}

ScriptRunResult ScriptEngine::runChecked(const char* name, const char* argument)
{
    // Tested before the name, so while events are blocked even an undefined function is neither
    // reported nor refused.
    if (context_.eventsBlocked())
        return SCRIPT_RUN_BLOCKED;
    if (!checkFunction(name))
        return SCRIPT_RUN_REFUSED;
    lua_State* L = state();
    const int top = lua_gettop(L);
    ScriptRunResult result = SCRIPT_RUN_CALLED;
    try {
        pushGlobal(L, name);
        int status = 0;
        if (argument) {
            lua_pushstring(L, argument);
            // This call bypasses the installed error handler, so its message lacks the prefix that
            // decorateScriptError adds.
            status = bind::plainProtectedCall(L, 1, 0);
        } else {
            status = bind::protectedCall(L, 0, 0);
        }
        if (status != 0) {
            lastFailure_ = scriptErrorText(L, -1);
            logger().scriptError("Lua [run %s()] Exception: %s", name, lastFailure_.c_str());
            result = SCRIPT_RUN_RAISED;
        }
    } catch (...) {
        lastFailure_ = std::string("Lua [run ") + name + "()] Exception";
        logger().scriptError("%s", lastFailure_.c_str());
        result = SCRIPT_RUN_RAISED;
    }
    // Drops the error value, or whatever an exception left above the old top.
    lua_settop(L, top);
    return result;
}

bool ScriptEngine::test(const char* name)
{
    if (context_.eventsBlocked())
        return true;
    if (!checkFunction(name))
        return false;
    lua_State* L = state();
    const int top = lua_gettop(L);
    bool result = false;
    try {
        pushGlobal(L, name);
        const int status = bind::plainProtectedCall(L, 0, 1);
        // Exactly one result is asked for: a function that returns nothing yields nil and so
        // false, while the number 0 counts as true in Lua.
        result = lua_toboolean(L, -1) != 0;
        if (status != 0)
            logger().scriptError("Lua [test %s()]Exception: %s", name, scriptErrorText(L, -1));
    } catch (...) {
        logger().scriptError("Exception: Lua [test %s()]", name);
        result = false;
    }
    lua_settop(L, top);
    return result;
}

bool ScriptEngine::checkFunction(const char* name)
{
    if (!name)
        return logger().error("Can't call NULL Lua function");
    lua_State* L = state();
    if (!L)
        return false;
    pushGlobal(L, name);
    // Functions bound from C++ and those of Lua's own libraries are C functions, so a name such as
    // print is refused here although scripts can call it.
    const bool defined = lua_isfunction(L, -1) && !lua_iscfunction(L, -1);
    lua_pop(L, 1);
    if (!defined) {
        lastFailure_ = std::string("Can't call undefined script function [") + name + "]";
        return logger().error("%s", lastFailure_.c_str());
    }
    return true;
}

bool ScriptEngine::callNow(const ScriptEvent& event)
{
    lua_State* L = state();
    if (!L)
        return false;
    if (event.argCount() == 0)
        return logger().error("Can't call NULL Lua function");
    const int top = lua_gettop(L);
    try {
        // The function's name is entry 0, so three entries mean a function and two arguments. They
        // take three slots, and four are requested.
        if (!lua_checkstack(L, event.argCount() + 1))
            return logger().scriptError("Exception %s(%s): %s", event.label(), event.callText().c_str(),
                                        "too many arguments");
        // No checkFunction comes first: a C function can be called this way too, and an undefined
        // name pushes nil, which makes the protected call fail with Lua's own error.
        pushGlobal(L, event.functionName());
        for (int32_t i = 1; i < event.argCount(); ++i)
            lua_pushstring(L, event.arg(i));
        if (bind::plainProtectedCall(L, event.argCount() - 1, 1) != 0) {
            logger().scriptError("Exception %s(%s): %s", event.label(), event.callText().c_str(),
                                 scriptErrorText(L, -1));
            lua_settop(L, top);
            return false;
        }
        return true;
    } catch (...) {
        lua_settop(L, top);
        return logger().scriptError("Exception %s(%s)", event.label(), event.callText().c_str());
    }
}

void ScriptEngine::printCallInfo()
{
    const ScriptCallSite& site = *callSite_;
    logger().scriptInfo(
        "------------------%s---------------------------------------------------------------------------------\n"
        "%s %s() at %i: %s",
        "", boundedText(site.source, sizeof site.source).c_str(),
        boundedText(site.function, sizeof site.function).c_str(), site.line,
        boundedText(site.message, sizeof site.message).c_str());
}

// loadState must read in the order written here. If the names take 40 bytes and the slots 24, the
// answer is 64; a negative result from the slots is returned alone, although the names are already
// in the stream.
int32_t ScriptEngine::saveState(DataStream& stream) const
{
    ScriptPublished& published = context_.published();
    const int32_t names = writeStringPair(published.trigger, stream);
    if (names < 0)
        return names;
    const int32_t slots = published.worldEvents.write(stream);
    return slots < 0 ? slots : names + slots;
}

int32_t ScriptEngine::loadState(DataStream& stream)
{
    ScriptPublished& published = context_.published();
    const int32_t names = readStringPair(published.trigger, stream);
    if (names < 0)
        return names;
    // A failure here comes after the trigger's names were read, and they are not put back.
    const int32_t slots = published.worldEvents.read(stream);
    return slots < 0 ? slots : names + slots;
}

} // namespace kv
