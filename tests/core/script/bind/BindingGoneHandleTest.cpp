// Handles of a class whose members answer for a missing object themselves:
// a gone object reaches pointer parameters as null, never a reference; and
// a text parameter that also takes nil.
#include "core/script/bind/ClassBuilder.h"
#include "core/script/bind/Module.h"
#include "core/script/LuaTestState.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace kv {
namespace {

// Binds a small class under a handle policy with goneAsNull set and checks what its members
// receive once the object has left the shelf. Lua keeps one global, lamp, made from the lantern
// with id 3; using it in a script leads back to the shelf's map, and the bound lambda then gets a
// pointer, perhaps null, or a reference. The tests change, erase and put back entry 3 between
// scripts, while lamp itself stays the same.
struct Lantern {
    uint64_t id = 0;
    std::string colour = "white";
};

struct LanternShelf {
    std::map<uint64_t, Lantern> lanterns;
    // The context is the LanternShelf named in the policy. An id missing from the map gives null,
    // which is what makes an erased lantern count as gone.
    static void* resolve(void* context, uint64_t handle)
    {
        auto& all = static_cast<LanternShelf*>(context)->lanterns;
        const auto found = all.find(handle);
        return found == all.end() ? nullptr : &found->second;
    }
    // Relies on each lantern's id being equal to its key in the map; with another id the handle
    // would name a different entry or none.
    static uint64_t toHandle(void*, void* object) { return static_cast<Lantern*>(object)->id; }
};

struct BindingGoneHandleTest : testing::Test {
    BindingGoneHandleTest()
    {
        lua_State* L = lua.L();
        bind::HandlePolicy handles{&shelf, &LanternShelf::resolve, &LanternShelf::toHandle};
        handles.goneAsNull = true;
        bind::ClassBuilder<Lantern>(L, "Lantern")
            .handles(handles)
            .property("colour", [](const Lantern* self) { return self ? self->colour : std::string("none"); },
                      [](Lantern* self, const char* colour) {
                          // Without an object the assignment is dropped, so the script goes on
                          // without an error and no lantern is created.
                          if (self)
                              self->colour = colour;
                      })
            .method("paint",
                    [](Lantern* self, const std::optional<std::string>& colour) {
                        if (!self)
                            return false;
                        // A nil from Lua arrives as an empty optional, so paint(nil) stores
                        // "unpainted" instead of failing.
                        self->colour = colour ? *colour : "unpainted";
                        return true;
                    })
            .method("strict", [](const Lantern& self) { return self.colour; });
        bind::Module(L).function("lantern", [this](uint64_t id) -> Lantern* {
            const auto found = shelf.lanterns.find(id);
            return found == shelf.lanterns.end() ? nullptr : &found->second;
        });
        shelf.lanterns[3] = Lantern{3, "red"};
        EXPECT_EQ(lua.run("lamp = lantern(3)"), "");
    }

    // Declared before lua and so destroyed after it, because the policy and the lantern function
    // hold pointers to the shelf.
    LanternShelf shelf;
    test::LuaTestState lua;
};

TEST_F(BindingGoneHandleTest, ALiveObjectIsPassedAndNilTextsCountAsNone)
{
    EXPECT_EQ(lua.eval("return lamp.colour"), "red");
    EXPECT_EQ(lua.eval("return lamp:paint('blue')"), "true");
    EXPECT_EQ(shelf.lanterns[3].colour, "blue");
    EXPECT_EQ(lua.eval("return lamp:paint(nil)"), "true");
    EXPECT_EQ(shelf.lanterns[3].colour, "unpainted");
    EXPECT_EQ(lua.eval("return lamp:paint(5)"), "true") << "a number is a text, as Lua's own functions take it";
    EXPECT_EQ(shelf.lanterns[3].colour, "5");
    // Searching backwards from position 0 can match only at the start, so this tests for the
    // prefix and leaves the rest of the message open.
    EXPECT_EQ(lua.eval("return lamp:paint({})").rfind("error: ", 0), 0u) << "a table is no text";
    // The dot instead of the colon passes nil as self, which takes the same null branch in paint
    // as a gone object.
    EXPECT_EQ(lua.eval("return lamp.paint(nil, 'green')"), "false") << "no object at all";
}

TEST_F(BindingGoneHandleTest, AGoneObjectReachesPointersAsNullAndReferencesAsAnError)
{
    shelf.lanterns.erase(3);
    EXPECT_EQ(lua.eval("return lamp.colour"), "none");
    EXPECT_EQ(lua.run("lamp.colour = 'green'"), "");
    EXPECT_EQ(lua.eval("return lamp:paint('green')"), "false");
    EXPECT_EQ(lua.eval("return lamp:strict()"),
              "error: test:1: Lantern.strict: the object of argument 1 no longer exists");
    // lamp is not fetched again: a new lantern under id 3 is enough for the old handle to find it.
    shelf.lanterns[3] = Lantern{3, "amber"};
    EXPECT_EQ(lua.eval("return lamp.colour"), "amber") << "the handle names its object again";
}

} // namespace
} // namespace kv
