// The cost of the binding layer next to hand-written lua_CFunctions doing the
// same work. Each benchmark runs a Lua loop of LOOP calls; the Ratio
// benchmarks time a bound loop against its plain twin and report
// bound/plain (the target for methods is at most 1.3).
#include "core/script/bind/ClassBuilder.h"
#include "core/script/bind/LuaState.h"
#include "core/script/bind/Module.h"
#include "core/script/bind/ObjectHeader.h"
#include "core/script/bind/ProtectedCall.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <lua.hpp>
#include <string>

namespace {

constexpr int LOOP = 1000;

struct Counter {
    double total = 0;
    double add(double value) { return total += value; }
};

struct Gauge {
    double value = 1;
};

int plainAdd(lua_State* L)
{
    lua_pushnumber(L, luaL_checknumber(L, 1) + 1);
    return 1;
}

double boundAdd(double value)
{
    return value + 1;
}

// What a hand-written method does: check the object's class, read it, call.
int plainCounterAdd(lua_State* L)
{
    if (!lua_getmetatable(L, 1) || !lua_rawequal(L, -1, lua_upvalueindex(1)))
        return luaL_error(L, "Counter expected");
    lua_pop(L, 1);
    auto* header = static_cast<kv::bind::ObjectHeader*>(lua_touserdata(L, 1));
    auto* counter = static_cast<Counter*>(header->object);
    lua_pushnumber(L, counter->add(luaL_checknumber(L, 2)));
    return 1;
}

int plainNewCounter(lua_State* L)
{
    void* storage = nullptr;
    kv::bind::ObjectHeader* header = kv::bind::newOwnedUserdata(L, sizeof(Counter), alignof(Counter), storage);
    header->object = new (storage) Counter();
    header->destroy = &kv::bind::destroyValue<Counter>;
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_setmetatable(L, -2);
    return 1;
}

class Fixture {
public:
    Fixture()
    {
        lua_State* L = lua_.get();
        luaL_openlibs(L);
        kv::bind::ClassBuilder<Counter>(L, "Counter").constructor<>().method("add", &Counter::add);
        kv::bind::ClassBuilder<Gauge>(L, "Gauge").constructor<>().field("value", &Gauge::value);
        kv::bind::Module(L).function("boundAdd", &boundAdd);
        lua_register(L, "plainAdd", plainAdd);

        // The plain method and constructor share the bound class's metatable.
        const kv::bind::ClassRecord* record = lua_.binding().findClass(kv::bind::typeIdOf<Counter>());
        lua_rawgeti(L, LUA_REGISTRYINDEX, record->methodsRef);
        lua_rawgeti(L, LUA_REGISTRYINDEX, record->metatableRef);
        lua_pushcclosure(L, plainCounterAdd, 1);
        lua_setfield(L, -2, "plainAdd");
        lua_pop(L, 1);
        lua_rawgeti(L, LUA_REGISTRYINDEX, record->metatableRef);
        lua_pushcclosure(L, plainNewCounter, 1);
        lua_setglobal(L, "plainNewCounter");

        luaL_dostring(L, "counter = Counter() gauge = Gauge()");
    }

    // Compiles `body` as a loop of LOOP passes; returns its registry reference.
    int loop(const std::string& body)
    {
        const std::string code = "for i = 1, " + std::to_string(LOOP) + " do " + body + " end";
        luaL_loadstring(lua_.get(), code.c_str());
        return luaL_ref(lua_.get(), LUA_REGISTRYINDEX);
    }

    void run(int loopRef)
    {
        lua_rawgeti(lua_.get(), LUA_REGISTRYINDEX, loopRef);
        if (kv::bind::plainProtectedCall(lua_.get(), 0, 0) != 0)
            lua_pop(lua_.get(), 1);
    }

private:
    kv::bind::LuaState lua_;
};

void runLoop(benchmark::State& state, const char* body)
{
    Fixture fixture;
    const int loop = fixture.loop(body);
    for (auto _ : state)
        fixture.run(loop);
    state.SetItemsProcessed(state.iterations() * LOOP);
}

void BM_PlainFunction(benchmark::State& state) { runLoop(state, "plainAdd(i)"); }
void BM_BoundFunction(benchmark::State& state) { runLoop(state, "boundAdd(i)"); }
void BM_PlainMethod(benchmark::State& state) { runLoop(state, "counter:plainAdd(i)"); }
void BM_BoundMethod(benchmark::State& state) { runLoop(state, "counter:add(i)"); }
void BM_BoundPropertyRead(benchmark::State& state) { runLoop(state, "local v = gauge.value"); }
void BM_PlainObjectCreation(benchmark::State& state) { runLoop(state, "local c = plainNewCounter()"); }
void BM_BoundObjectCreation(benchmark::State& state) { runLoop(state, "local c = Counter()"); }

// Alternates the two loops and reports the bound one's processor time over
// the plain one's (processor time, so a busy machine does not skew it).
void ratio(benchmark::State& state, const char* plainBody, const char* boundBody)
{
    Fixture fixture;
    const int plain = fixture.loop(plainBody);
    const int bound = fixture.loop(boundBody);
    std::clock_t plainTime = 0;
    std::clock_t boundTime = 0;
    for (auto _ : state) {
        const std::clock_t start = std::clock();
        fixture.run(plain);
        const std::clock_t middle = std::clock();
        fixture.run(bound);
        boundTime += std::clock() - middle;
        plainTime += middle - start;
    }
    state.counters["bound/plain"] = static_cast<double>(boundTime) / static_cast<double>(plainTime);
}

void BM_RatioFunction(benchmark::State& state) { ratio(state, "plainAdd(i)", "boundAdd(i)"); }
void BM_RatioMethod(benchmark::State& state) { ratio(state, "counter:plainAdd(i)", "counter:add(i)"); }
void BM_RatioObjectCreation(benchmark::State& state)
{
    ratio(state, "local c = plainNewCounter()", "local c = Counter()");
}

BENCHMARK(BM_PlainFunction);
BENCHMARK(BM_BoundFunction);
BENCHMARK(BM_PlainMethod);
BENCHMARK(BM_BoundMethod);
BENCHMARK(BM_BoundPropertyRead);
BENCHMARK(BM_PlainObjectCreation);
BENCHMARK(BM_BoundObjectCreation);
BENCHMARK(BM_RatioFunction);
BENCHMARK(BM_RatioMethod);
BENCHMARK(BM_RatioObjectCreation);

} // namespace
