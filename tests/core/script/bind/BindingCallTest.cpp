// Free functions, overload resolution and argument conversion.
#include "core/script/bind/Module.h"
#include "core/script/LuaTestState.h"

#include <gtest/gtest.h>

#include <string>

namespace kv {
namespace {

// The type under the enumeration is int32_t, which sets the range a script number must fit: 2^40
// is refused. The value 2 leaves a gap after 0, so a result of 2 cannot come from simply adding
// one.
enum Mood : int32_t { MOOD_CALM = 0, MOOD_ANGRY = 2 };

// Each of the four functions bound as pick returns the names of its own parameter types, so the
// result tells which overload ran.
std::string pickInt(int32_t) { return "int"; }
std::string pickText(const std::string&) { return "string"; }
std::string pickBool(bool) { return "bool"; }
std::string pickPair(int32_t, int32_t) { return "int,int"; }
int32_t add(int32_t a, int32_t b) { return a + b; }
// These echo functions do no work of their own, so a changed value can only come from the
// conversion into or out of C++.
uint32_t unsignedEcho(uint32_t value) { return value; }
int64_t wideEcho(int64_t value) { return value; }
float narrow(float value) { return value; }
// A const char* ends at its first NUL while the string_view below carries its length, which is why
// the two treat an embedded zero differently.
std::string greet(const char* name) { return std::string("hello ") + name; }
size_t length(std::string_view text) { return text.size(); }
const char* nothing() { return nullptr; }
Mood angrier(Mood mood) { return mood == MOOD_CALM ? MOOD_ANGRY : mood; }
// Packs two facts into one number: the stack height times 100 plus the argument. stackTop(7) gives
// 107, so one value is on the stack and the state itself does not count as an argument.
int32_t stackTop(lua_State* L, int32_t value) { return lua_gettop(L) * 100 + value; }

struct BindingCallTest : testing::Test {
    BindingCallTest()
    {
        // Binding pick four times adds overloads instead of replacing the earlier function. The
        // last entry is a lambda, bound through the same call as the plain functions.
        bind::Module(lua.L())
            .function("pick", &pickInt)
            .function("pick", &pickText)
            .function("pick", &pickBool)
            .function("pick", &pickPair)
            .function("add", &add)
            .function("unsignedEcho", &unsignedEcho)
            .function("wideEcho", &wideEcho)
            .function("narrow", &narrow)
            .function("greet", &greet)
            .function("length", &length)
            .function("nothing", &nothing)
            .function("angrier", &angrier)
            .function("stackTop", &stackTop)
            .function("twice", [](double value) { return value * 2; });
    }
    test::LuaTestState lua;
};

// One expression run as a script of its own, with the result it must give.
struct BindingCallCase {
    const char* code;
    const char* expected; // tostring of the result, or "error: " and the start of the message
    const char* what;
};

TEST_F(BindingCallTest, ArgumentsChooseTheOverloadAndConvertStrictly)
{
    // The limits are approached from both sides: 2147483647 is accepted for an int32 and 2^31, one
    // more, is refused. add(2.9, -3.9) becomes 2 + -3 = -1, since both numbers lose their fraction
    // toward zero. A number may stand in for a text, as in greet(5), but a text such as '1' may
    // not stand in for a number. The -2^53 result looks rounded because Lua prints 14 significant
    // digits; the value itself is exact.
    const BindingCallCase cases[] = {
        {"return pick(1)", "int", "a number picks the integer overload"},
        {"return pick('a')", "string", "a string picks the text overload"},
        {"return pick(true)", "bool", "a boolean picks the boolean overload"},
        {"return pick(1, 2)", "int,int", "the argument count picks among overloads"},
        {"return add(2.9, -3.9)", "-1", "numbers are cut toward zero for integers"},
        {"return add(2147483647, 0)", "2147483647", "the largest int32 fits"},
        {"return unsignedEcho(4294967295)", "4294967295", "the largest uint32 fits"},
        {"return wideEcho(-2^53)", "-9.007199254741e+15", "a 64-bit integer takes what a double holds"},
        {"return narrow(2^200)", "inf", "a number beyond float becomes infinity, not undefined behaviour"},
        {"return twice(1.25)", "2.5", "a lambda binds as a function"},
        {"return greet('Ann')", "hello Ann", "a C text parameter"},
        {"return greet(5)", "hello 5", "a number is accepted for a text"},
        {"return length('a\\0b')", "3", "a string view keeps embedded zeros"},
        {"return greet('Ann\\0Bob')",
         "error: test:1: greet: argument 1 holds a NUL byte, so a C text would take only part of it",
         "a C text parameter refuses a text it cannot hold whole"},
        {"return nothing()", "nil", "a null text result is nil"},
        {"return angrier(0)", "2", "enumerations pass as numbers"},
        {"return stackTop(7)", "107", "lua_State* takes no argument"},
        {"return pick(nil)", "error: test:1: pick: no overload takes (nil); candidates: pick(number), pick(string), "
                             "pick(boolean), pick(number, number)",
         "nil matches no overload and the message lists the candidates"},
        {"return pick()", "error: test:1: pick: no overload takes ()", "a missing argument matches nothing"},
        {"return pick(1, 2, 3)", "error: test:1: pick: no overload takes (number, number, number)",
         "an extra argument matches nothing"},
        {"return add(1)", "error: test:1: add: no overload takes (number); candidates: add(number, number)",
         "a single candidate reports the same way"},
        {"return add(2^31, 0)", "error: test:1: add: no overload takes (number, number)",
         "a number beyond int32 is refused"},
        {"return add(0/0, 0)", "error: test:1: add: no overload", "NaN is refused for an integer"},
        {"return unsignedEcho(-1)", "error: test:1: unsignedEcho: no overload", "a negative number for unsigned"},
        {"return add('1', 2)", "error: test:1: add: no overload takes (string, number)",
         "a string is not taken for a number"},
        {"return pick({})", "error: test:1: pick: no overload takes (table)", "a table matches nothing"},
        {"return pick(io.stdout)", "error: test:1: pick: no overload takes (userdata)",
         "a foreign userdata matches nothing"},
        {"return angrier(2^40)", "error: test:1: angrier: no overload", "an enumeration is range-checked"},
    };
    for (const BindingCallCase& c : cases) {
        const std::string result = lua.eval(c.code);
        const std::string expected = c.expected;
        // For an error only the start is compared, so a case may leave out the candidate list; a
        // normal result has to match in full.
        if (expected.rfind("error: ", 0) == 0)
            EXPECT_EQ(result.substr(0, expected.size()), expected) << c.what << "\n  code: " << c.code;
        else
            EXPECT_EQ(result, expected) << c.what << "\n  code: " << c.code;
    }
}

TEST_F(BindingCallTest, ScriptsCatchBindingErrorsWithPcall)
{
    // Here pcall calls add directly, with no script line in between, so the message has no
    // "test:1: " in front, unlike the errors in the table above.
    EXPECT_EQ(lua.eval("local ok, e = pcall(add, 1) return tostring(ok) .. ' ' .. e"),
              "false add: no overload takes (number); candidates: add(number, number)");
    EXPECT_EQ(lua.eval("return add(1, 2)"), "3") << "the state is usable after the error";
}

TEST_F(BindingCallTest, FunctionsBoundTwiceUnderOneNameAddOverloads)
{
    // A second Module over the same state adds to the function already bound. Numbers and strings
    // do not convert into each other for these parameters in the number overload, so add(1, 2)
    // still finds the first function and add('a', 'b') the new one.
    bind::Module(lua.L()).function("add", [](const std::string& a, const std::string& b) { return a + b; });
    EXPECT_EQ(lua.eval("return add(1, 2)"), "3");
    EXPECT_EQ(lua.eval("return add('a', 'b')"), "ab");
}

} // namespace
} // namespace kv
