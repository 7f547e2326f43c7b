// Bound classes: constructors, methods, properties, constants, base classes,
// classof, engine-owned globals, script-owned values and handles.
#include "core/script/bind/ClassBuilder.h"
#include "core/script/bind/Module.h"
#include "core/script/LuaTestState.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

namespace kv {
namespace {

// Counts its living objects in live, so tests can see when values owned by scripts are created and
// destroyed. Each constructor adds one and the destructor takes one away.
struct Color {
    static inline int32_t live = 0;
    float r = 0, g = 0, b = 0, a = 1;
    Color() { ++live; }
    Color(float red, float green, float blue, float alpha) : r(red), g(green), b(blue), a(alpha) { ++live; }
    // Written out by hand because a defaulted copy constructor would not count the new object, and
    // live would sink too low when the copy dies.
    Color(const Color& other) : r(other.r), g(other.g), b(other.b), a(other.a) { ++live; }
    // Assignment creates no object, so the default is right here and live stays as it is.
    Color& operator=(const Color&) = default;
    ~Color() { --live; }
    float sum() const { return r + g + b + a; }
    // Leaves alpha alone, while the overload below replaces all four values.
    void set(float value) { r = g = b = value; }
    void set(const Color& other) { *this = other; }
    Color inverted() const { return Color(1 - r, 1 - g, 1 - b, a); }
    float alpha() const { return a; }
    void setAlpha(float value) { a = value; }
};

// The first base of Square. It has data and a virtual destructor, so it takes up room in front of
// the Shape part.
struct Named {
    virtual ~Named() = default;
    std::string label = "none";
    std::string tag() const { return "named " + label; }
};

// area is virtual and describe is not, so a call through Shape reaches Square's area but keeps
// Shape's own describe.
struct Shape {
    virtual ~Shape() = default;
    int32_t sides = 0;
    virtual int32_t area() const { return 0; }
    std::string describe() const { return "shape " + std::to_string(sides); }
};

// Two bases, so the Shape part does not start at the object's address.
struct Square : Named, Shape {
    // With the default edge of 2, area gives 4, while the area of a plain Shape is 0; a 4
    // therefore proves that the override ran.
    int32_t edge = 2;
    int32_t area() const override { return edge * edge; }
    // Hides Shape's describe without overriding it; which one a script gets depends on the class
    // through which it is called.
    std::string describe() const { return "square"; }
};

// Stands for an object that C++ owns and scripts only refer to. destroyed counts destructor runs,
// which shows whether Lua ever tried to free one.
struct Engine {
    static inline int32_t destroyed = 0;
    ~Engine() { ++destroyed; }
    int32_t ticks = 0;
    Square square;
    // This member is a Color as well, so every living Engine adds one to Color::live.
    Color tint{0.5f, 0.5f, 0.5f, 1};
    void tick() { ++ticks; }
    // The results differ in how scripts receive them: this reference gives access to the object
    // itself, the null pointer below becomes nil, and the const reference of currentTint becomes a
    // copy.
    Square& mainSquare() { return square; }
    Square* noSquare() { return nullptr; }
    // A property and a method of one name, as a light level and a light.
    int32_t level = 2;
    std::string levelNamed(const char* name) const { return std::string("level ") + name; }
    const Color& currentTint() const { return tint; }
    void explode() { throw std::runtime_error("boom"); }
    // Throws something that is not a std::exception, so there is no what() to take a message from.
    void explodeOddly() { throw 42; }
};

// Asks for 32-byte alignment, more than Lua's allocator promises for a userdata block, so the
// binding has to place the value inside the block itself. aligned checks the address it really
// got.
struct alignas(32) Wide {
    float values[8] = {};
    bool aligned() const { return reinterpret_cast<uintptr_t>(this) % 32 == 0; }
};

// A constructor that can fail, to show that a C++ exception thrown while a script creates an
// object becomes a script error too.
struct Fragile {
    explicit Fragile(int32_t value)
    {
        if (value < 0)
            throw std::invalid_argument("negative");
    }
};

// Objects that die while scripts hold them: reached by id.
struct Actor {
    uint64_t id = 0;
    std::string name;
    // Eight bytes including the terminator, so at most seven characters of a script text fit.
    char title[8] = {};
};

// Owns the actors and finds them by id. Scripts hold the id instead of a pointer, so an actor can
// be erased while a script variable still refers to it.
struct Stage {
    std::map<uint64_t, std::unique_ptr<Actor>> actors;
    Actor& add(uint64_t id, const std::string& name)
    {
        auto& actor = actors[id];
        // Adding an id that is already present destroys the old actor and puts a new one in its
        // place.
        actor = std::make_unique<Actor>();
        actor->id = id;
        actor->name = name;
        return *actor;
    }
    // Turns an id back into an object, and gives null once the actor is gone. The context is the
    // Stage passed to handles, so its type must match the cast here.
    static void* resolve(void* context, uint64_t handle)
    {
        auto& all = static_cast<Stage*>(context)->actors;
        const auto found = all.find(handle);
        return found == all.end() ? nullptr : found->second.get();
    }
    // The way back from object to id. It needs no context because the actor carries its id, which
    // must equal its key in the map.
    static uint64_t toHandle(void*, void* object) { return static_cast<Actor*>(object)->id; }
};

// These stand outside the fixture because the callbacks below are lambdas without captures and
// have no other place to record what they got.
int32_t castFailures = 0;
int32_t runtimeErrors = 0;
std::string lastCallbackText;

// Registers all the classes in a fresh Lua state for each test and publishes one engine and one
// way to look up actors.
struct BindingClassTest : testing::Test {
    BindingClassTest()
    {
        // The counters outlive a fixture, so they are set back here; otherwise the counts of one
        // test would run into the next.
        castFailures = runtimeErrors = 0;
        lastCallbackText.clear();
        lua_State* L = lua.L();
        // Called when no overload takes the arguments; the second callback, below, is for
        // exceptions from C++ and for objects that no longer exist.
        bind::setCastFailedCallback(L, [](lua_State*, const char* text) {
            ++castFailures;
            lastCallbackText = text;
        });
        bind::setRuntimeErrorCallback(L, [](lua_State*, const char* text) {
            ++runtimeErrors;
            lastCallbackText = text;
        });

        // The casts on set choose between two C++ overloads, since the bare name would be
        // ambiguous. total is given no setter, which makes it read-only, and brighter shows that a
        // lambda works as a method when its first parameter is the object.
        bind::ClassBuilder<Color>(L, "Color")
            .constructor<>()
            .constructor<float, float, float, float>()
            .field("r", &Color::r)
            .field("g", &Color::g)
            .property("alpha", &Color::alpha, &Color::setAlpha)
            .property("total", &Color::sum)
            .method("sum", &Color::sum)
            .method("set", static_cast<void (Color::*)(float)>(&Color::set))
            .method("set", static_cast<void (Color::*)(const Color&)>(&Color::set))
            .method("inverted", &Color::inverted)
            .method("brighter", [](const Color& self, float by) { return self.sum() + by; })
            .constant("CHANNELS", 4)
            .classof();
        bind::ClassBuilder<Named>(L, "Named").field("label", &Named::label).method("tag", &Named::tag);
        bind::ClassBuilder<Shape>(L, "Shape")
            .field("sides", &Shape::sides)
            .method("area", &Shape::area)
            .method("describe", &Shape::describe)
            .constant("MAX_SIDES", 12)
            .classof();
        // Both bases are named, so members of either one are found on a Square. classof is given a
        // name of its own here, where Color and Shape answer with their class name.
        bind::ClassBuilder<Square>(L, "Square")
            .base<Named>()
            .base<Shape>()
            .constructor<>()
            .field("edge", &Square::edge)
            .method("describe", &Square::describe)
            .classof("Quad");
        // level is registered twice, as a field and as a method, and both have to stay reachable.
        // No constructor is bound, so scripts cannot create an Engine.
        bind::ClassBuilder<Engine>(L, "Engine")
            .method("tick", &Engine::tick)
            .method("mainSquare", &Engine::mainSquare)
            .method("noSquare", &Engine::noSquare)
            .method("currentTint", &Engine::currentTint)
            .method("explode", &Engine::explode)
            .method("explodeOddly", &Engine::explodeOddly)
            .property("ticks", &Engine::ticks)
            .field("level", &Engine::level)
            .method("level", &Engine::levelNamed);
        bind::ClassBuilder<Wide>(L, "Wide").constructor<>().method("aligned", &Wide::aligned);
        bind::ClassBuilder<Fragile>(L, "Fragile").constructor<int32_t>();
        // With handles, scripts keep the number from toHandle and resolve runs again on later
        // uses. The address of stage is stored, so the stage has to live as long as the Lua state.
        bind::ClassBuilder<Actor>(L, "Actor")
            .handles({&stage, &Stage::resolve, &Stage::toHandle})
            .field("name", &Actor::name)
            .field("title", &Actor::title);
        // engine is published by reference: scripts work on the fixture's own member, and the
        // tests read the effects there.
        bind::Module(L)
            .global("engine", engine)
            .function("actor", [this](uint64_t id) -> Actor* {
                // Uses find because the map's [] would insert an empty entry for an unknown id.
                const auto found = stage.actors.find(id);
                return found == stage.actors.end() ? nullptr : found->second.get();
            })
            .function("shapeArea", [](const Shape& shape) { return shape.area(); })
            .function("namedTag", [](Named* named) { return named ? named->tag() : std::string("nobody"); });
    }

    // Declared before lua so that they are destroyed after it: closing the state may still run
    // script cleanup while the stage and the engine exist.
    Stage stage;
    Engine engine;
    test::LuaTestState lua;
};

// One expression and the result it must give. The cases of one table share a state, so a change to
// a global such as engine stays for the cases after it.
struct BindingClassCase {
    const char* code;
    const char* expected; // tostring of the result, or "error: " and the start of the message
    const char* what;
};

// Takes a range of cases so that tables of different lengths can share the loop; an expected error
// is compared only as far as its text goes.
void expectCases(test::LuaTestState& lua, const BindingClassCase* begin, const BindingClassCase* end)
{
    for (const BindingClassCase* c = begin; c != end; ++c) {
        const std::string result = lua.eval(c->code);
        const std::string expected = c->expected;
        if (expected.rfind("error: ", 0) == 0)
            EXPECT_EQ(result.substr(0, expected.size()), expected) << c->what << "\n  code: " << c->code;
        else
            EXPECT_EQ(result, expected) << c->what << "\n  code: " << c->code;
    }
}

TEST_F(BindingClassTest, ScriptsUseConstructorsMethodsPropertiesAndConstants)
{
    // The values are chosen so that the sums are exact. Color(0, 0, 0, 1):inverted() is (1, 1, 1,
    // 1), whose sum is 4, and brighter(1) on (1, 0, 0, 0) gives 1 + 1 = 2. A refused field write
    // lists the types as (Color, number) because the object counts as the first argument, just as
    // in a method call.
    const BindingClassCase cases[] = {
        {"return Color():sum()", "1", "the default constructor"},
        {"return Color(0.25, 0.25, 0.5, 1):sum()", "2", "the constructor overload with four numbers"},
        {"return Color(1, 2)", "error: test:1: Color: no overload takes (number, number); candidates: Color(), "
                               "Color(number, number, number, number)",
         "no constructor takes two numbers"},
        {"local c = Color() c:set(0.5) return c.r + c.g", "1", "a method overload chosen by a number"},
        {"local c = Color() c:set(Color(1, 1, 1, 1)) return c.r", "1", "a method overload chosen by an object"},
        {"local c = Color() c.r = 0.75 return c.r", "0.75", "a field written and read"},
        {"local c = Color() c.alpha = 0.5 return c.alpha", "0.5", "a property through getter and setter"},
        {"return Color(1, 1, 1, 1).total", "4", "a read-only property is read"},
        {"local c = Color() c.total = 3", "error: test:1: Color.total is read-only", "a read-only property"},
        {"local c = Color() c.r = 'red'",
         "error: test:1: Color.r: cannot take a string value; it takes (Color, number)", "a field of the wrong type"},
        {"local c = Color() c.shine = 1", "error: test:1: Color has no property shine", "an unknown property"},
        {"return Color().nothing", "nil", "an unknown key reads nil"},
        {"return Color(0, 0, 0, 1):inverted():sum()", "4", "a value result is a new script-owned object"},
        {"return Color(1, 0, 0, 0):brighter(1)", "2", "a lambda taking the object is a method"},
        {"return Color.CHANNELS", "4", "a class constant on the class table"},
        {"return Color().CHANNELS", "4", "a class constant through an object"},
        {"return Color():classof()", "Color", "classof answers the class name"},
        {"return Color.sum(Color())", "1", "a method called through the class table"},
        {"return Color.sum()", "error: test:1: Color.sum: no overload takes ()", "a method without its object"},
        {"return Color.sum(engine)", "error: test:1: Color.sum: no overload takes (Engine)",
         "an object of another class is no Color"},
        {"return Engine()", "error: test:1: attempt to call global 'Engine'", "a class without constructors"},
        {"function Color:double() return self:sum() * 2 end return Color():double()", "2",
         "scripts add methods to a class"},
        {"return Wide():aligned()", "true", "over-aligned values are aligned inside their userdata"},
    };
    expectCases(lua, std::begin(cases), std::end(cases));
}

// A name that is both a property and a method: `engine.level` reads and
// writes the number, `engine:level(name)` calls the method.
TEST_F(BindingClassTest, APropertyAndAMethodOfOneNameBothWork)
{
    // Lua runs engine:level('high') as a read of engine.level followed by a call of the value it
    // got, with engine as the first argument. The read gives the number 2, so it is a number that
    // gets called, and the two cases with (3) check that other calls of numbers still fail as
    // usual. The second case puts the level back to 2 for the cases after it.
    const BindingClassCase cases[] = {
        {"return engine.level", "2", "a read gives the property"},
        {"engine.level = 5 local read = engine.level engine.level = 2 return read", "5", "a write goes to the property"},
        {"return engine.level + 1 == 3 and engine.level < 3", "true", "the value is a plain number"},
        {"return engine:level('high')", "level high", "a method call reaches the method"},
        {"return (3)()", "error: test:1: attempt to call a number value", "a number alone is not callable"},
        {"return (3)(Color())", "error: test:1: attempt to call a number value",
         "a class without such a member does not call"},
        {"return Engine.level", "nil", "the class table has no method of that name"},
    };
    expectCases(lua, std::begin(cases), std::end(cases));
}

TEST(BindingClassRegistration, OnlyOneMethodPerClassSharesItsNameWithAProperty)
{
    test::LuaTestState lua;
    // The builder is kept in a variable so that a later registration can be tried alone and its
    // exception caught.
    bind::ClassBuilder<Engine> builder(lua.L(), "Engine");
    builder.field("level", &Engine::level).method("level", &Engine::levelNamed);
    // Registering ticks as a property is fine; it is the method of the same name that is refused,
    // since level already has this double role in the class.
    builder.property("ticks", &Engine::ticks);
    EXPECT_THROW(builder.method("ticks", &Engine::tick), std::logic_error);
}

TEST_F(BindingClassTest, DerivedClassesReachTheirBasesThroughTheRightUpcast)
{
    // Shape starts at another address than the Square that contains it, so sides, area and
    // shapeArea work only if the pointer is shifted on the way to the base.
    // Shape.describe(Square()) gives "shape 0" because that function is not virtual and a new
    // Square has no sides set.
    const BindingClassCase cases[] = {
        {"local s = Square() s.sides = 4 return s.sides", "4", "a field of the second base"},
        {"local s = Square() s.label = 'box' return s:tag()", "named box", "a method of the first base"},
        {"return Square():area()", "4", "a virtual method of a base calls the override"},
        {"return Square():describe()", "square", "the class's own method hides the base's"},
        {"return Square().MAX_SIDES", "12", "constants are inherited"},
        {"return Square():classof()", "Quad", "classof may answer another name than the class's"},
        {"return shapeArea(Square())", "4", "a derived object passes for a base reference"},
        {"return namedTag(Square())", "named none", "a derived object passes for a base pointer"},
        {"return namedTag(nil)", "nobody", "nil passes for a pointer"},
        {"return Square.edge", "nil", "fields are not on the class table"},
        {"return Square.describe(Color())", "error: test:1: Square.describe: no overload takes (Color)",
         "an unrelated object is refused"},
        {"return Shape.describe(Square())", "shape 0", "a base method called with a derived object"},
        {"return shapeArea(Color())", "error: test:1: shapeArea: no overload takes (Color)",
         "an object of an unrelated class"},
    };
    expectCases(lua, std::begin(cases), std::end(cases));
}

TEST_F(BindingClassTest, EngineObjectsArePublishedAndReturnedByReference)
{
    EXPECT_EQ(lua.run("engine:tick() engine:tick()"), "");
    EXPECT_EQ(engine.ticks, 2);
    EXPECT_EQ(lua.eval("return engine.ticks"), "2");
    // The change goes through the reference returned by mainSquare and is then checked on the C++
    // side.
    EXPECT_EQ(lua.run("engine:mainSquare().edge = 5"), "");
    EXPECT_EQ(engine.square.edge, 5) << "a reference result reaches the engine's object";
    EXPECT_EQ(lua.eval("return engine:noSquare()"), "nil");
    // Writes to the copy that currentTint hands out; the engine's tint must keep its 0.5.
    EXPECT_EQ(lua.run("local t = engine:currentTint() t.r = 0"), "");
    EXPECT_EQ(engine.tint.r, 0.5f) << "a const reference result is the script's own copy";
    // Two results for one C++ object compare equal even though each call returns anew. Two
    // separate Color values differ, although their contents are the same.
    EXPECT_EQ(lua.eval("return engine:mainSquare() == engine:mainSquare()"), "true");
    EXPECT_EQ(lua.eval("return Color() == Color()"), "false");
}

TEST_F(BindingClassTest, ScriptOwnedValuesAreDestroyedByTheCollectorAndAtClose)
{
    // The count does not start at zero, as the fixture's engine holds a tint, so everything below
    // is measured against this value.
    const int32_t before = Color::live;
    // Each pass drops its Color when the local goes out of scope, which leaves 100 objects for the
    // collector; keep is a global and survives.
    EXPECT_EQ(lua.run("for i = 1, 100 do local c = Color(i, 0, 0, 1) end"), "");
    EXPECT_EQ(lua.run("keep = Color()"), "");
    // A full collection is forced because Lua otherwise frees objects at a time of its own
    // choosing.
    EXPECT_EQ(lua.run("collectgarbage('collect')"), "");
    EXPECT_EQ(Color::live, before + 1) << "only the kept value remains";
    {
        test::LuaTestState other;
        // Classes are registered per state, so the second state needs its own Color. Its two
        // objects raise the count from before + 1 to before + 3, and they go when the block ends
        // and the state closes.
        bind::ClassBuilder<Color>(other.L(), "Color").constructor<>();
        EXPECT_EQ(other.run("a, b = Color(), Color()"), "");
        EXPECT_EQ(Color::live, before + 3);
    }
    EXPECT_EQ(Color::live, before + 1) << "closing a state destroys what it owned";
    // Scripts can reach __gc through the metatable, so a second call has to find the value already
    // destroyed and do nothing; otherwise live would drop below before.
    EXPECT_EQ(lua.run("getmetatable(keep).__gc(keep) getmetatable(keep).__gc(keep)"), "");
    EXPECT_EQ(Color::live, before) << "a script calling __gc twice destroys once";
    // The variable still exists after its value is destroyed, so using it must give an error
    // instead of touching dead memory. Only the start of the message is compared.
    EXPECT_EQ(lua.eval("return keep:sum()").rfind("error: test:1: Color.sum: the object of argument 1 no longer", 0),
              0u);
}

TEST(BindingGlobals, EngineObjectsOutliveTheState)
{
    // The tests share this counter, so only the difference from here on counts.
    const int32_t destroyed = Engine::destroyed;
    {
        // The engine sits in the outer block and the state in the inner one, so the state closes
        // first and the engine can still be checked afterwards.
        Engine engine;
        {
            test::LuaTestState lua;
            bind::ClassBuilder<Engine>(lua.L(), "Engine").method("tick", &Engine::tick);
            bind::Module(lua.L()).global("engine", engine);
            // Setting the local to nil and collecting gives Lua every chance to free the engine,
            // which it must not do.
            EXPECT_EQ(lua.run("engine:tick() local copy = engine copy = nil collectgarbage('collect')"), "");
        }
        EXPECT_EQ(Engine::destroyed, destroyed) << "Lua never frees a published object";
        EXPECT_EQ(engine.ticks, 1);
    }
    // The single destruction comes from the C++ variable leaving its block.
    EXPECT_EQ(Engine::destroyed, destroyed + 1);
}

TEST_F(BindingClassTest, FailuresReachTheCallbacksAndBecomeScriptErrors)
{
    // The script sees the message with its position in front, while the callback gets the text
    // without it.
    EXPECT_EQ(lua.run("engine:explode()"), "test:1: Engine.explode: boom");
    EXPECT_EQ(runtimeErrors, 1);
    EXPECT_EQ(lastCallbackText, "Engine.explode: boom");
    EXPECT_EQ(lua.run("engine:explodeOddly()"), "test:1: Engine.explodeOddly: unknown C++ exception");
    EXPECT_EQ(runtimeErrors, 2);
    // Exceptions are counted apart from argument errors: two runtime errors so far and no failed
    // cast.
    EXPECT_EQ(castFailures, 0);

    // The object before the colon is the first argument, so tick(1) is reported with two arguments
    // where the method takes one.
    EXPECT_EQ(lua.run("engine:tick(1)"), "test:1: Engine.tick: no overload takes (Engine, number); candidates: "
                                         "Engine.tick(Engine)");
    EXPECT_EQ(castFailures, 1);
    EXPECT_EQ(lastCallbackText, "Engine.tick: no overload takes (Engine, number); candidates: Engine.tick(Engine)");

    const int32_t live = Color::live;
    EXPECT_EQ(lua.run("Fragile(-1)"), "test:1: Fragile: negative");
    EXPECT_EQ(lua.run("Fragile(1)"), "");
    // explode, explodeOddly and Fragile(-1) make three; the refused tick(1) went to the other
    // callback and does not count here.
    EXPECT_EQ(runtimeErrors, 3);
    // Collecting after the failed construction must run without an error, and no Color may be lost
    // or left over.
    EXPECT_EQ(lua.run("collectgarbage('collect')"), "");
    EXPECT_EQ(Color::live, live);
    // pcall calls the method directly, with no script line in between, so the caught message has
    // no position in front.
    EXPECT_EQ(lua.eval("local ok, e = pcall(engine.explode, engine) return e"), "Engine.explode: boom")
        << "scripts catch a C++ failure like any error";
}

TEST_F(BindingClassTest, HandlesGiveAnErrorOnceTheirObjectIsGone)
{
    // The actor gets id 7, and it is this number that the script variable guard stands for.
    stage.add(7, "guard");
    EXPECT_EQ(lua.run("guard = actor(7)"), "");
    EXPECT_EQ(lua.eval("return guard.name"), "guard");
    EXPECT_EQ(lua.run("guard.name = 'sentry'"), "");
    EXPECT_EQ(stage.actors[7]->name, "sentry");
    // A second lookup gives a value equal to the first, since both stand for the same actor.
    EXPECT_EQ(lua.eval("return actor(7) == guard"), "true");
    EXPECT_EQ(lua.eval("return actor(8)"), "nil");

    EXPECT_EQ(lua.run("guard.title = 'Captain of the guard'"), "");
    // All eight bytes are compared, not just the text up to the terminator: "Captain" fills seven
    // and the NUL is the eighth.
    EXPECT_EQ(std::string(stage.actors[7]->title, 8), std::string("Captain\0", 8))
        << "a text buffer field keeps size - 1 characters and its terminator";
    EXPECT_EQ(lua.run("guard.title = 'Cap'"), "");
    // Without the zeroing, the "ain" of the longer title would still sit behind the new
    // terminator.
    EXPECT_EQ(std::string(stage.actors[7]->title, 8), std::string("Cap\0\0\0\0\0", 8)) << "the tail is zeroed";
    EXPECT_EQ(lua.eval("return guard.title"), "Cap");

    // Destroys the actor while guard still refers to it. The read and the write that follow must
    // both fail, and each one counts as a runtime error, which makes two.
    stage.actors.erase(7);
    EXPECT_EQ(lua.eval("return guard.name"), "error: test:1: Actor.name: the object of argument 1 no longer exists");
    EXPECT_EQ(lua.run("guard.name = 'x'"), "test:1: Actor.name: the object of argument 1 no longer exists");
    EXPECT_EQ(runtimeErrors, 2);

    // A new actor under the same id makes guard usable again without a new lookup, because the id
    // is resolved when the value is used. Reusing an id therefore redirects the handles that
    // scripts still hold.
    stage.add(7, "newcomer");
    EXPECT_EQ(lua.eval("return guard.name"), "newcomer") << "a handle names its object, wherever it lives";
}

} // namespace
} // namespace kv
