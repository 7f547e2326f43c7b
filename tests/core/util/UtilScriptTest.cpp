// The script classes Color, Blender, IntersectionHelper and
// IntersectionHelperData2D, driven from Lua with tables of cases.
#include "core/log/Logger.h"
#include "core/script/LuaTestState.h"
#include "core/util/BlenderScript.h"
#include "core/util/ColorScript.h"
#include "core/volume/IntersectionHelper.h"
#include "core/volume/IntersectionScript.h"

#include <gtest/gtest.h>

#include <string>

namespace kv {
namespace {

// One Lua chunk, the text its returned value must have, and a label for the failure message.
struct UtilScriptCase {
    const char* code;
    const char* expected;
    const char* what;
};

// Gives each test a fresh Lua state with the script classes registered and a helper object that
// C++ and Lua share.
struct UtilScriptTest : testing::Test {
    UtilScriptTest()
    {
        registerColorScript(lua.L());
        registerBlenderScript(lua.L());
        registerIntersectionScript(lua.L(), helper);
        // near compares with a tolerance because fractions such as 128 / 255 have no exact binary
        // form. An empty result from run means that the chunk raised no error.
        EXPECT_EQ(lua.run("function near(a, b) return math.abs(a - b) < 1e-6 end"), "");
    }

    void expectCases(const UtilScriptCase* begin, const UtilScriptCase* end)
    {
        // The cases run in order in one Lua state, so changes to globals and to the shared helper
        // carry over to later rows, while locals end with their chunk.
        for (const UtilScriptCase* c = begin; c != end; ++c)
            EXPECT_EQ(lua.eval(c->code), c->expected) << c->what << "\n  code: " << c->code;
    }

    ScopedLogger log;
    // Declared before lua, and so destroyed after it: the scripts in that state work on this very
    // object.
    IntersectionHelper helper;
    test::LuaTestState lua;
};

TEST_F(UtilScriptTest, ColorMembers)
{
    // setHex and setInt halve r, g and b but not a: in '#FF8000', FF gives 255 / 255 * 0.5 = 0.5
    // and 80 gives 128 / 255 * 0.5, about 0.251. With eight digits the first pair is alpha. set
    // stores its values as given, hence 0.25 + 0.5 + 1 = 1.75.
    const UtilScriptCase cases[] = {
        {"return Color():classof()", "Color", "classof"},
        {"local c = Color() c.a = 0.3 local ok = c:setHex('#FF8000') "
         "return tostring(ok and c.r == 0.5 and near(c.g, 128 / 255 * 0.5) and c.b == 0 and c.a == 1)",
         "true", "six digits: halved, a becomes 1"},
        {"local c = Color() c:setHex('80FF0000') return tostring(near(c.a, 128 / 255) and c.r == 0.5 and c.g == 0)",
         "true", "eight digits carry alpha"},
        {"return Color():setHex('0x123456')", "false", "0x is no prefix"},
        {"return Color():setHex('#FFF')", "false", "a short text fails"},
        {"return Color():setHex('#12345G')", "false", "a non-hex digit fails"},
        {"local c = Color() c:setInt(0x40FFFFFF) return tostring(near(c.a, 64 / 255) and c.r == 0.5 and c.b == 0.5)",
         "true", "setInt halves r, g, b"},
        {"local c = Color() c:set(0.25, 0.5, 1) return c.r + c.g + c.b", "1.75", "set"},
        {"local c = Color() c.g = 0.75 return c.g", "0.75", "a component written"},
    };
    expectCases(std::begin(cases), std::end(cases));
}

TEST_F(UtilScriptTest, BlenderMembers)
{
    // The row with "truefalse" joins two results: run returns true, yet enabled is still false
    // because the weight hasn't risen from 0.
    const UtilScriptCase cases[] = {
        {"return Blender():classof()", "Blender", "classof"},
        {"return Blender():start(2, 4)", "true", "start sets the ramp"},
        {"return Blender():finish(0, 0)", "true", "finish"},
        {"return Blender():high(0.5)", "true", "high"},
        {"return Blender():low(0.1)", "true", "low"},
        {"local b = Blender() return tostring(b:run()) .. tostring(b:enabled())", "truefalse",
         "a running envelope at weight 0 is not enabled"},
        {"local b = Blender() b:run() b:stop() return b:enabled()", "false", "stop"},
    };
    expectCases(std::begin(cases), std::end(cases));
}

TEST_F(UtilScriptTest, IntersectionMembers)
{
    // The order of the rows matters. The "far apart" row moves box2 and relies on the sizes set in
    // the row before it; the last row replaces the whole rectangle, which brings x back from 100
    // to 15. Two boxes of width 10 at 0 and 15 touch because 15 is below the sum of the widths,
    // 20.
    const UtilScriptCase cases[] = {
        {"return intersect:classof()", "IntersectionHelper", "the global helper"},
        {"return intersect.box1:classof()", "IntersectionHelperData2D", "its rectangles"},
        {"local r = IntersectionHelperData2D() r.x, r.y, r.width, r.height, r.angle = 1, 2, 3, 4, 45 "
         "return r.x + r.y + r.width + r.height + r.angle",
         "55", "rectangle properties"},
        {"local a, b = intersect.box1, intersect.box2 a.x, a.y, a.width, a.height = 0, 0, 10, 10 "
         "b.x, b.y, b.width, b.height = 15, 0, 10, 10 return intersect:testBox2Box()",
         "true", "rectangles at 0 and 15 touch within the doubled reach"},
        {"intersect.box2.x = 100 return intersect:testBox2Box()", "false", "far apart"},
        {"local r = IntersectionHelperData2D() r.x = 15 r.width, r.height = 10, 10 intersect.box2 = r "
         "return intersect:testBox2Box()",
         "true", "a rectangle assigned by value"},
    };
    expectCases(std::begin(cases), std::end(cases));
    // Seen from C++, the last row's assignment has reached the helper itself and not a copy held
    // by Lua.
    EXPECT_EQ(helper.box2.x, 15.0f);
}

} // namespace
} // namespace kv
