// The text members of "Image" from Lua: the setText forms, UTF-8 text, the
// width of the last line, the automatic switches and the style refusals.
#include "ui/TextFontFixture.h"

#include "core/script/LuaTestState.h"
#include "ui/StillFrameScript.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

class StillFrameScriptTextTest : public test::TextFontFixture, public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ready());
        addFont("console", simpleTestFont());
        registerStillFrameScript(lua.L(), *layer);
    }
    void TearDown() override { render.release(); }

    test::LuaTestState lua;
};

TEST_F(StillFrameScriptTextTest, TextMembersFromScripts)
{
    ASSERT_EQ(lua.run("label = stillframe:create('label')\nlabel.width = 0"), "");
    const std::pair<const char*, const char*> cases[] = {
        {"return label:setText('ab cd')", "true"},
        {"return label.width .. 'x' .. label.height", "52x24"},
        {"return label:textWidth()", "52"},
        {"return label:setText('ab\\nabc', 2, 'console.right')", "true"},
        {"return label:textWidth()", "64"},
        {"return label.auto", "false"},
        {"label.auto = true; label.width = 500; label:setText('ab', 1, ''); return label.width", "22"},
        {"return label.textAutoHeight", "true"},
        {"label.textAutoHeight = false; return label.textAutoHeight", "false"},
        {"return label:setTextUTF8('h\\195\\169')", "true"},
        {"return label:setText('x', 1, 'missing')", "true"},
        {"return label:setStyle()", "true"},
        {"return label:setStyle('menu')", "false"},
        {"return label:setStyle('menu.button')", "false"},
        {"return label:setText(nil)", "false"},
    };
    for (const auto& [code, expected] : cases)
        EXPECT_EQ(lua.eval(code), expected) << code;
    EXPECT_TRUE(logged("Stillframe: invalid style name [menu] for stillframe [label]"));
    EXPECT_TRUE(logged("\n\nCan't find script variable [globals.style.text.menu]"));
    EXPECT_TRUE(logged("Stillframe: Can't set wchar text to NULL ptr for stillframe [label]"));
}

} // namespace
} // namespace kv
