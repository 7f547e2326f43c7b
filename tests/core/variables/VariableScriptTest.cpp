// The script class Variable as scripts use it.
#include "VariableFixture.h"
#include "core/log/Logger.h"
#include "core/script/LuaTestState.h"
#include "core/variables/VariableScriptClass.h"
#include "core/variables/VariablesCore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace kv {
namespace {

// One line of script and the answer it must give.
struct VariableScriptCase {
    const char* code;
    const char* expected; // tostring of the result, or "error: " and the message
};

class VariableScript : public ::testing::Test {
protected:
    // Both roots have to exist before the class is registered, since a store without a root leaves
    // its script name nil.
    VariableScript()
    {
        // The order of these cells matters because scripts count children from 1: system is 1, n
        // is 2 and list is 6. Within list, a to d are 1 to 4. New top-level cells belong at the
        // end, or the index cases below shift.
        load(core->globals().ensureRoot(), "system array\n"
                                           "  SF_ui_title string \"Lighthouse\"\n"
                                           "n number 2\n"
                                           "s string \"text\"\n"
                                           "w wstring \"\xD0\x90\"\n" // U+0410
                                           "b boolean true\n"
                                           "list array\n"
                                           "  a string \"x\"\n"
                                           "  b number 5\n"
                                           "  c string \"5\"\n"
                                           "  d array\n"
                                           "    e boolean false\n"
                                           "grid 2d-array\n"
                                           "  col array\n"
                                           "    r1 number 1\n"
                                           "    r2 number 2\n"
                                           "  col array\n"
                                           "text_with_children string \"t\"\n"
                                           "  child empty\n");
        load(core->locales().ensureRoot(), "menu array\n"
                                           "  exit string \"Exit\"\n");
        registerVariableScript(lua.L(), core.get());
    }
    static void load(ScriptVariable& root, std::string_view source)
    {
        VariableSourceError error;
        EXPECT_TRUE(parseVariableSource(source, root, error)) << error.message;
    }
    // An expected text that begins with "error: " has to match only the start of the answer, so it
    // may leave out the tail of a message. Other answers must match in full.
    void expectCases(const VariableScriptCase* cases, size_t count)
    {
        for (size_t i = 0; i < count; ++i) {
            const std::string answer = lua.eval(cases[i].code);
            const std::string expected = cases[i].expected;
            if (expected.rfind("error: ", 0) == 0)
                EXPECT_EQ(answer.rfind(expected, 0), 0u) << cases[i].code << " gave " << answer;
            else
                EXPECT_EQ(answer, expected) << cases[i].code;
        }
    }
    // The path must exist in globals, because the result of the lookup is dereferenced without a
    // check.
    ScriptVariable& cell(const char* path) { return *core->globals().root()->get(path); }

    // The log is built first and the Lua state last. Destruction runs the other way, so the state
    // goes before the cells its values refer to.
    ScopedLogger log;
    ScopedVariablesCore core;
    test::LuaTestState lua;
};

TEST_F(VariableScript, PropertiesAndLookups)
{
    // Wide text reaches scripts in Windows-1251, so U+0410 arrives as the byte C0. Arrays have no
    // value and give nil. With two arguments get first finds a child and then looks inside it, so
    // get(6, 2) is b in list. Children are not fields of their parent, assignments to id and type
    // are ignored without an error, and two lookups of one cell compare equal.
    const VariableScriptCase cases[] = {
        {"return globals:classof()", "Variable"},
        {"return globals.id", "root"},
        {"return locales:get('menu.exit').value", "Exit"},
        {"return globals:get('system.SF_ui_title').value", "Lighthouse"},
        {"return globals:get('n').value", "2"},
        {"return globals:get('b').value", "true"},
        {"return globals:get('w').value", "\xC0"},
        {"return globals:get('list').value", "nil"},
        {"return globals:get('grid').type", "2d-array"},
        {"return globals:get('list'):get(2).value", "5"},
        {"return globals:get(1).id", "system"},
        {"return globals:get(99)", "nil"},
        {"return globals:get('nothing')", "nil"},
        {"return globals:get('list', 4).id", "d"},
        {"return globals:get('list', 'd.e').type", "boolean"},
        {"return globals:get(6, 2).id", "b"},
        {"return globals:get(6, 'a').value", "x"},
        {"return globals:get(99, 1)", "nil"},
        {"local v = globals.n; return v", "nil"},
        {"globals.id = 'renamed'; return globals.id", "root"},
        {"globals.type = 'number'; return globals.type", "empty"},
        {"return globals:getParent()", "nil"},
        {"return globals:get('list.d.e'):getParent().id", "d"},
        {"return globals:get('list.d') == globals:get('list'):get(4)", "true"},
    };
    expectCases(cases, std::size(cases));
}

// When the first step of a two-step lookup finds nothing, the script gets nil and the log gets a
// report.
TEST_F(VariableScript, ATwoStepMissReportsTheNullChild)
{
    EXPECT_EQ(lua.eval("return globals:get('missing', 1)"), "nil");
    // The records are addressed from the end: the separator line comes last, the reason before it
    // and the path of the cell before that.
    EXPECT_EQ(log->lastText(), std::string(80, '-') + "\n\n\n");
    EXPECT_EQ(log->record(log->recordCount() - 2).text, "Script variable child has NULL PTR");
    EXPECT_EQ(log->record(log->recordCount() - 3).text, "Reached error at variable [globals.root]");
}

TEST_F(VariableScript, TestOverloads)
{
    // Indexes start at 1, so 0 is a miss, and list with its four cells has 4 but not 5. Of the two
    // cells named col, just the first holds r2.
    const VariableScriptCase cases[] = {
        {"return globals:test('list.d.e')", "true"},   {"return globals:test('list.z')", "false"},
        {"return globals:test(1)", "true"},            {"return globals:test(0)", "false"},
        {"return globals:test(99)", "false"},          {"return globals:test(6, 4)", "true"},
        {"return globals:test(6, 5)", "false"},        {"return globals:test(6, 0)", "false"},
        {"return globals:test(6, 'd.e')", "true"},     {"return globals:test(6, 'q')", "false"},
        {"return globals:test('list', 4)", "true"},    {"return globals:test('list', 5)", "false"},
        {"return globals:test('grid', 'col.r2')", "true"}, {"return globals:test('nope', 'x')", "false"},
    };
    expectCases(cases, std::size(cases));
    // Asking with test is silent even on a miss in the first step, such as 'nope', whereas get
    // reports that case.
    EXPECT_EQ(log->recordCount(), 0);
}

TEST_F(VariableScript, WidthAndHeight)
{
    // A plain array is one column as high as its number of children. A 2d-array is as wide as its
    // number of columns, and its height here is 2 although the second column is empty. Other types
    // give 0 for both, even when they have children.
    const VariableScriptCase cases[] = {
        {"return globals:get('list'):width()", "1"},
        {"return globals:get('list'):height()", "4"},
        {"return globals:get('grid'):width()", "2"},
        {"return globals:get('grid'):height()", "2"},
        {"return globals:get('text_with_children'):height()", "0"},
        {"return globals:get('n'):width()", "0"},
    };
    expectCases(cases, std::size(cases));
}

TEST_F(VariableScript, AssigningMakesTheCellPersistent)
{
    // Text assigned to a number cell changes the type of the cell as well. The change is reported
    // but not refused.
    EXPECT_EQ(lua.run("globals:get('n').value = 'now text'"), "");
    EXPECT_EQ(cell("n").type(), VARIABLE_STRING);
    EXPECT_EQ(cell("n").text(), "now text");
    EXPECT_TRUE(cell("n").persistent());
    EXPECT_EQ(log->record(2).text, "New cell value has another type");
    EXPECT_EQ(log->record(1).text, "Reached error at variable [globals.root.n]");

    log->clear();
    EXPECT_EQ(lua.run("globals:get('s').value = 12.5"), "");
    EXPECT_EQ(cell("s").type(), VARIABLE_NUMBER);
    EXPECT_EQ(cell("s").number(), 12.5f);
    // Going from string to number writes a single record, without the lines about the cell's path
    // that the case above has around it.
    ASSERT_EQ(log->recordCount(), 1);
    EXPECT_EQ(log->record(0).text, "New cell value has another type");
    EXPECT_EQ(log->record(0).channel, LOG_CHANNEL_SCRIPTS);

    log->clear();
    // The new value has the type the cell already had, so nothing is logged.
    EXPECT_EQ(lua.run("local b = globals:get('b'); b.value = false"), "");
    EXPECT_FALSE(cell("b").boolean());
    EXPECT_EQ(log->recordCount(), 0);

    // Assigning nil empties the text but keeps the string type, and it counts as an assignment, so
    // the cell becomes persistent.
    EXPECT_EQ(lua.run("globals:get('system.SF_ui_title').value = nil"), "");
    EXPECT_EQ(cell("system.SF_ui_title").type(), VARIABLE_STRING);
    EXPECT_EQ(cell("system.SF_ui_title").text(), "");
    EXPECT_TRUE(cell("system.SF_ui_title").persistent());

    // Lua holds the number as a double, but the cell keeps a float, where 1e300 is out of range
    // and ends up infinite.
    EXPECT_EQ(lua.run("globals:get('list.a').value = 1e300"), "");
    EXPECT_TRUE(std::isinf(cell("list.a").number()));
}

TEST_F(VariableScript, AddBuildsWideText)
{
    // Without a digit count a number is cut to its whole part, so 2.5 adds "2". With 2 digits it
    // adds "2.50", which after "5" reads "52.50". Too large a count is limited, and a negative one
    // acts like 0, cutting toward zero: 1.9 gives "1" and -7.9 gives "-7". A nil adds a marker
    // with spaces around it, and a cell adds its value.
    const VariableScriptCase cases[] = {
        {"local t = locales_temp1; t:add(5); t:add(2.5, 2); return t.value", "52.50"},
        {"return locales_temp1.type", "wstring"},
        {"local t = locales_temp2; t:add(1, 99); return t.value", "1.00000000000000000000"},
        {"local t = locales_temp3; t:add(1.9, -3); t:add(-7.9, 0); return t.value", "1-7"},
        {"local t = locales_temp4; t:add('a'); t:add(nil); t:add(globals:get('w')); return t.value",
         "a <<NULL>> \xC0"},
        {"local t = locales_temp5; t:add(2.5); return t.value", "2"},
    };
    expectCases(cases, std::size(cases));
    // Adding leaves the persistent mark off, in contrast to assigning to value. Root 0 is the one
    // scripts know as locales_temp1.
    EXPECT_FALSE(core->tempRoot(0)->persistent());
}

TEST_F(VariableScript, IndexByValue)
{
    // Values are compared as text, and a number cell reads with six decimals: '5.000000' finds b
    // at 2, while '5' passes over it and finds the string c at 3. An array matches by its type
    // name. No match gives 0, as does a range whose end lies before its start.
    const VariableScriptCase cases[] = {
        {"return globals:get('list'):getIndexByValue('5.000000', 1, 4)", "2"},
        {"return globals:get('list'):getIndexByValue('5', 1, 4)", "3"},
        {"return globals:get('list'):getIndexByValue(5, 3, 4)", "3"},
        {"return globals:get('list'):getIndexByValue('x', 2)", "0"},
        {"return globals:get('list'):getIndexByValue('array', 1)", "4"},
        {"return globals:get('list'):getIndexByValue('x', 3, 1)", "0"},
    };
    expectCases(cases, std::size(cases));
    EXPECT_EQ(log->recordCount(), 0);

    // Index 0 does not exist and is reported, but the search goes on from there and finds x at 1.
    EXPECT_EQ(lua.eval("return globals:get('list'):getIndexByValue('x', 0)"), "1");
    EXPECT_EQ(log->record(2).text, "Cannot find variable by index [0]");
    log->clear();
    // The search has to stop at the first index past the end. Otherwise this upper bound would
    // mean two billion steps, each with a report.
    EXPECT_EQ(lua.eval("return globals:get('list'):getIndexByValue('none', 2, 2000000000)"), "0");
    EXPECT_EQ(log->recordCount(), 4); // one report for the first index past the end
    EXPECT_EQ(log->record(2).text, "Cannot find variable by index [5]");
}

TEST_F(VariableScript, CopyGivesTypeAndValue)
{
    // The cell the method is called on is the source and the argument is the target, so s takes
    // the type and value of n. Its name stays.
    EXPECT_EQ(lua.run("globals:get('n'):copy(globals:get('s'))"), "");
    EXPECT_EQ(cell("s").type(), VARIABLE_NUMBER);
    EXPECT_EQ(cell("s").number(), 2.0f);
    EXPECT_EQ(cell("s").name(), "s");
    // An array cannot be copied this way; the call logs the reason and leaves the target as it
    // was.
    EXPECT_EQ(lua.run("globals:get('list'):copy(globals:get('b'))"), "");
    EXPECT_EQ(log->lastText(), "Can't copy variable [list]: Type is invalid (array)");
    EXPECT_TRUE(cell("b").boolean());
}

// The setters drop the cell's old text before they take the new one; a copy
// onto itself hands them a view of that very text.
TEST_F(VariableScript, CopyOntoItselfLeavesTheCellUnchanged)
{
    // Three hundred characters are more than a string keeps inside its own object, so a stale view
    // would point into freed memory. The short texts below cover the in-place storage.
    const std::string longText(300, 'q');
    cell("s").setText(longText);
    cell("w").setWideText(std::u16string(300, u'\u0410'));
    struct {
        const char* cell;
        const char* what;
    } const cases[] = {
        {"globals:get('s')", "long text"},
        {"globals:get('w')", "long wide text"},
        {"globals:get('list.a')", "short text"},
        {"locales:get('menu.exit')", "short text in locales"},
        {"globals:get('n')", "number"},
        {"globals:get('b')", "boolean"},
    };
    // Type and value are read through the script before and after, so one loop serves all the
    // types and both stores.
    for (const auto& c : cases) {
        const std::string get = c.cell;
        const std::string before = lua.eval("return " + get + ".value");
        const std::string type = lua.eval("return " + get + ".type");
        EXPECT_EQ(lua.run("local v = " + get + "; v:copy(v)"), "") << c.what;
        EXPECT_EQ(lua.eval("return " + get + ".value"), before) << c.what;
        EXPECT_EQ(lua.eval("return " + get + ".type"), type) << c.what;
    }
    // The long texts are also compared in the cells themselves, without the conversion that
    // scripts see.
    EXPECT_EQ(cell("s").text(), longText);
    EXPECT_EQ(cell("w").wideText(), std::u16string(300, u'\u0410'));
}

TEST_F(VariableScript, ACellThatDiedIsAnErrorNotACrash)
{
    // The name kept is a Lua global, so it lasts into the next calls on the same state, while
    // clearing list destroys the cell it refers to. Reading a property and calling a method must
    // then both raise a script error.
    EXPECT_EQ(lua.run("kept = globals:get('list.d.e'); globals:get('list'):clear()"), "");
    EXPECT_EQ(lua.eval("return kept.value").rfind("error: ", 0), 0u);
    EXPECT_EQ(lua.eval("return kept:test(1)").rfind("error: ", 0), 0u);
}

TEST_F(VariableScript, TemporaryRootsAndMissingStores)
{
    // Ten temporary roots exist by default, numbered from 1, and each one's id equals its global
    // name. They have no parent.
    EXPECT_EQ(lua.eval("return locales_temp10.id"), "locales_temp10");
    EXPECT_EQ(lua.eval("return locales_temp11"), "nil");
    EXPECT_EQ(lua.eval("return locales_temp1:getParent()"), "nil");

    ScopedVariablesCore empty;
    // The count is set before registration, and neither store gets a root, so none of the names
    // may appear. The class itself is registered all the same.
    empty->setTempRootCount(0);
    test::LuaTestState other;
    registerVariableScript(other.L(), empty.get());
    EXPECT_EQ(other.eval("return globals"), "nil");
    EXPECT_EQ(other.eval("return locales"), "nil");
    EXPECT_EQ(other.eval("return locales_temp1"), "nil");
    EXPECT_EQ(other.eval("return Variable ~= nil"), "true");
}

TEST_F(VariableScript, StillFramesWaitForTheirHooks)
{
    // With no hooks set, the image methods return false, and image_Create logs why. image_Replace
    // takes its second argument as a name or an index.
    EXPECT_EQ(lua.eval("return globals:image_Create()"), "false");
    EXPECT_EQ(log->lastText(), "Still frames are not available to build from variables");
    EXPECT_EQ(lua.eval("return globals:image_Replace('item', 'row', true)"), "false");
    EXPECT_EQ(lua.eval("return globals:image_Replace('item', 2, false)"), "false");

    // Setting the first hook is enough for image_Create, which passes on the hook's answer.
    setVariableImageHooks({[](ScriptVariable&) { return true; }, nullptr, nullptr});
    EXPECT_EQ(lua.eval("return globals:image_Create()"), "true");
    // The hooks are set for the whole program and not for one state or core, so they are taken out
    // again before other tests run.
    setVariableImageHooks({});
}

} // namespace
} // namespace kv
