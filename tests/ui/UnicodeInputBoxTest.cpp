// The text input box: typing into an item through a variable, the editing
// keys, finishing and canceling with their queued handler, validation by a
// script, the keys it lets through, and an edit whose item or variable goes
// away; the script class "UnicodeEdit" from Lua.
#include "ui/TextFontFixture.h"

#include "core/script/LuaTestState.h"
#include "core/variables/ScriptVariable.h"
#include "core/variables/VariableScriptClass.h"
#include "core/variables/VariablesCore.h"
#include "ui/StillFrameScript.h"
#include "ui/UnicodeEditScript.h"
#include "ui/UnicodeInputBox.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace kv {
namespace {

// These numbers go to onKey as they stand, so they must agree with the codes the box reacts to.
constexpr int32_t KEY_ESCAPE = 102;
constexpr int32_t KEY_LEFT = 120;
constexpr int32_t KEY_RIGHT = 121;
constexpr int32_t KEY_DELETE = 124;
constexpr int32_t KEY_HOME = 125;
constexpr int32_t KEY_END = 126;
constexpr int32_t KEY_RETURN = 133;
constexpr int32_t KEY_BACKSPACE = 134;

// The game as the box reaches it: queued events are recorded, and a
// validation runs the Lua function in the test's state.
struct InputBoxHost : test::StillFrameHostFake {
    void addScriptEvent(const char* function, const char* source) override
    {
        // The source comes first, so a finished edit reads "UnicodeInputBox:name_done" in the
        // queue. The handler is not run here.
        queued.push_back(std::string(source) + ":" + function);
    }
    bool callScriptTest(const char* function) override
    {
        // Without a Lua state a validation counts as refused.
        if (!L)
            return false;
        // An undefined function pushes nil, the call then fails, and the answer is a refusal. Each
        // path pops the one value left, a result or an error message, so the stack keeps its
        // height.
        lua_getglobal(L, function);
        if (lua_pcall(L, 0, 1, 0) != 0) {
            lua_pop(L, 1);
            return false;
        }
        // Only a real boolean true passes. The number 1 counts as true in Lua, but its type is not
        // boolean, so it refuses.
        const bool answer = lua_type(L, -1) == LUA_TBOOLEAN && lua_toboolean(L, -1) != 0;
        lua_pop(L, 1);
        return answer;
    }
    std::vector<std::string> queued;
};

class UnicodeInputBoxTest : public test::TextFontFixture, public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ready());
        // The box names "console" as its font at the start, so a font of that name is added before
        // any edit.
        addFont("console", simpleTestFont());
        layer->setHost(&host);
        // callScriptTest refuses everything until this is set.
        host.L = lua.L();
        // The variable sits in the globals' tree, so Lua reaches the same one through
        // globals:get('name').
        name = &variables->globals().ensureRoot().appendChild("name");
        registerVariableScript(lua.L(), variables.get());
        registerStillFrameScript(lua.L(), *layer);
        registerUnicodeEditScript(lua.L(), box());
        textItem("field", 400.0f);
    }
    void TearDown() override { render.release(); }

    UnicodeInputBox& box() { return *layer->textInput(); }
    StillFrameScriptDataItem* field() { return data().find("field"); }
    // During an edit the variable also holds the caret mark "|", while box().text() gives the text
    // without it.
    std::u16string shown() const { return name->asWideText(); }
    void type(std::u16string_view text)
    {
        // The answer of onChar is dropped, so a test may send refused characters and check only
        // the text that results.
        for (const char16_t unit : text)
            box().onChar(unit);
    }
    void keys(const std::vector<int32_t>& pressed)
    {
        // Both the press and the release must be taken by the box, so this helper fits only while
        // an edit runs; a detached box answers false.
        for (const int32_t key : pressed) {
            EXPECT_TRUE(box().onKey(key, true)) << key;
            EXPECT_TRUE(box().onKey(key, false)) << key;
        }
    }

    InputBoxHost host;
    test::LuaTestState lua;
    ScopedVariablesCore variables;
    // Not owned: it points into the tree held by `variables` and is set in SetUp.
    ScriptVariable* name = nullptr;
};

TEST_F(UnicodeInputBoxTest, TypingInsertsAtTheCaretWithinTheLimitsAndRefusals)
{
    // `text` is what the box holds, and `shown` is the same with the caret mark, so each case also
    // checks where the caret stands.
    struct Case {
        int32_t maxLength;
        const char* disabled;
        const char16_t* start;
        std::vector<int32_t> keys;
        const char16_t* typed;
        const char16_t* text;
        const char16_t* shown;
        const char* what;
    };
    // In the second case Home and two Rights put the caret at 2. X then makes "abXcde", which is
    // cut to five as "abXcd", and the caret moves to 3, shown as "abX|cd".
    const Case cases[] = {
        {5, "", u"abcde", {}, u"X", u"abcde", u"abcde|", "a full text takes nothing at its end"},
        {5, "", u"abcde", {KEY_HOME, KEY_RIGHT, KEY_RIGHT}, u"X", u"abXcd", u"abX|cd",
         "a character inside a full text pushes the last one out"},
        {-1, " .", u"ab", {}, u" .c", u"abc", u"abc|", "blanks and points refused"},
        {-1, "", u"", {}, u"\t\n\x1f\x7f ", u"\x7f ", u"\x7f |", "codes below 32 refused"},
        {-1, "\xe9", u"", {}, u"\u00e9", u"\u00e9", u"\u00e9|", "a byte above 127 never matches"},
        {-1, "", u"abcd", {KEY_LEFT, KEY_BACKSPACE}, u"", u"abd", u"ab|d", "backspace takes the one before"},
        {-1, "", u"abcd", {KEY_HOME, KEY_DELETE, KEY_END, KEY_DELETE}, u"", u"bcd", u"bcd|",
         "delete takes the one at the caret, nothing at the end"},
        {-1, "", u"ab", {KEY_LEFT, KEY_LEFT, KEY_LEFT, KEY_BACKSPACE}, u"x", u"xab", u"x|ab",
         "the caret stops at the start"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The limit is written anew for each case, since an edit that starts with -1 leaves
        // TEXT_LIMIT in it.
        box().maxLength = c.maxLength;
        box().disableSymbol = c.disabled;
        name->setWideText(c.start);
        // With false as the last argument the edit starts from the variable's value, with the
        // caret at its end.
        ASSERT_TRUE(box().edit(field(), name, false));
        keys(c.keys);
        type(c.typed);
        EXPECT_EQ(box().text(), c.text);
        EXPECT_EQ(shown(), c.shown);
        // The item shows what the variable holds.
        EXPECT_EQ(field()->text.wide, c.shown);
        // The edit has to end here, because edit() on a running one answers true but keeps the old
        // target and text. cancel() answers false even when it did end an edit.
        EXPECT_FALSE(box().cancel());
    }
}

TEST_F(UnicodeInputBoxTest, TheFirstDisplaySetsAnUnsetLimitAndAnEmptyStartIgnoresTheValue)
{
    name->setWideText(u"old");
    // With true as the last argument the edit starts empty, and "old" is not brought back by the
    // cancel either.
    ASSERT_TRUE(box().edit(field(), name, true));
    EXPECT_EQ(box().maxLength, UnicodeInputBox::TEXT_LIMIT);
    EXPECT_EQ(shown(), u"|");
    type(u"new");
    EXPECT_FALSE(box().cancel());
    // Canceled: back to the empty start, without the caret.
    EXPECT_EQ(shown(), u"");
    EXPECT_EQ(field()->text.wide, u"");
}

TEST_F(UnicodeInputBoxTest, ReturnAndEscapeEndTheEditQueueOnFinishAndLeaveNoCaret)
{
    box().onFinish = "name_done";
    struct Case {
        int32_t key;
        const char16_t* after;
        const char* logged;
    };
    // Both start from "An" and type "n". Return keeps "Ann", while Escape puts back the text the
    // edit began with.
    const Case cases[] = {
        {KEY_RETURN, u"Ann", "Unicode Edit finished"},
        {KEY_ESCAPE, u"An", "Unicode Edit canceled"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logged);
        // Emptied for each case, so the comparison with a list of one proves that this ending
        // queued its handler exactly once.
        host.queued.clear();
        name->setWideText(u"An");
        ASSERT_TRUE(box().edit(field(), name, false));
        type(u"n");
        EXPECT_EQ(shown(), u"Ann|");
        EXPECT_TRUE(box().onKey(c.key, true));
        EXPECT_FALSE(box().enabled);
        EXPECT_EQ(shown(), c.after);
        EXPECT_EQ(field()->text.wide, c.after);
        EXPECT_EQ(host.queued, std::vector<std::string>{"UnicodeInputBox:name_done"});
        EXPECT_TRUE(logged(c.logged));
        EXPECT_EQ(box().targetName(), "");
        // Detached, it takes no key and no character.
        EXPECT_FALSE(box().onKey(c.key, false));
        EXPECT_FALSE(box().onChar(u'x'));
        EXPECT_EQ(shown(), c.after);
    }
}

TEST_F(UnicodeInputBoxTest, AValidationThatRefusesKeepsTheEditGoing)
{
    box().onFinish = "name_done";
    box().onValidateText = "name_valid";
    // In Lua `a and b` gives b itself when a is true, so with a text present the function returns
    // `valid_names` unchanged, be it nil, false or 1.
    ASSERT_EQ(lua.run("function name_valid() return globals:get('name').value ~= '' and valid_names end"), "");
    ASSERT_TRUE(box().edit(field(), name, true));
    type(u"Bo");
    for (const char* answer : {"nil", "false", "1"}) {
        SCOPED_TRACE(answer);
        ASSERT_EQ(lua.run(std::string("valid_names = ") + answer), "");
        // The key is taken even though the validation refuses; the refusal shows only in the edit
        // staying open, the caret staying in place and the queue staying empty.
        EXPECT_TRUE(box().onKey(KEY_RETURN, true));
        EXPECT_TRUE(box().enabled);
        EXPECT_EQ(shown(), u"Bo|");
        EXPECT_TRUE(host.queued.empty());
    }
    // One message for each of the three refused answers.
    EXPECT_EQ(loggedTimes("Script validation failed for current Unicode Edit text value"), 3);
    ASSERT_EQ(lua.run("valid_names = true"), "");
    // apply() goes through the same validation and ending as Return, and answers true once the
    // text is accepted.
    EXPECT_TRUE(box().apply());
    EXPECT_EQ(shown(), u"Bo");
    EXPECT_EQ(host.queued, std::vector<std::string>{"UnicodeInputBox:name_done"});
}

TEST_F(UnicodeInputBoxTest, WhileEditingOnlyTheFirstFourMouseButtonsGoOn)
{
    // An idle box lets even Return through, so the keys reach the rest of the game.
    for (const int32_t key : {6, 7, 8, 9, 10, 50, KEY_RETURN})
        EXPECT_FALSE(box().onKey(key, true)) << "no edit runs: " << key;
    ASSERT_TRUE(box().edit(field(), name, true));
    for (const int32_t key : {6, 7, 8, 9})
        EXPECT_FALSE(box().onKey(key, true)) << key;
    // Other keys are swallowed during an edit, even those with no editing use, so typing does not
    // set off anything else.
    for (const int32_t key : {10, 50, 0})
        EXPECT_TRUE(box().onKey(key, true)) << key;
    EXPECT_TRUE(box().enabled);
}

TEST_F(UnicodeInputBoxTest, AnEditWhileEditingIsTrueAndKeepsTheFirst)
{
    textItem("other", 100.0f);
    ScriptVariable& second = variables->globals().ensureRoot().appendChild("second");
    second.setWideText(u"zz");
    name->setWideText(u"a");
    ASSERT_TRUE(box().edit(field(), name, false));
    // The true here means that an edit is running, not that the new target was taken; targetName()
    // tells which item has it.
    EXPECT_TRUE(box().edit(data().find("other"), &second, false));
    EXPECT_EQ(box().targetName(), "field");
    type(u"b");
    EXPECT_EQ(shown(), u"ab|");
    EXPECT_EQ(second.asWideText(), u"zz");
    // Refusals while detached leave it detached.
    EXPECT_FALSE(box().cancel());
    // Each refusal has one good argument and one null, so the logged message shows which of the
    // two was found missing.
    EXPECT_FALSE(box().edit(field(), nullptr, false));
    EXPECT_TRUE(logged("Unicode Input box receive a NULL ptr to destination variable."));
    EXPECT_FALSE(box().edit(nullptr, name, false));
    EXPECT_TRUE(logged("Unicode Input box receive a NULL ptr to stillframe."));
    EXPECT_FALSE(box().enabled);
}

// An edit whose item or variable goes away ends as a cancel does: the
// keyboard is let go, onFinish is queued once, and a new edit can start.
TEST_F(UnicodeInputBoxTest, AnEditLosingItsItemOrVariableEndsOnceAndLetsTheKeyboardGo)
{
    box().onFinish = "name_done";
    struct Case {
        bool deleteItem;
        int32_t key;
        const char* logged;
    };
    // The key picks the path that notices the loss: a caret move, finishing or canceling. For a
    // deleted item each path logs its own wording; for a lost variable all three log the same.
    const Case cases[] = {
        {true, KEY_RIGHT, "Unicode Input Box pointed to deleted sf [field]. Exit from input box before releasing"},
        {true, KEY_RETURN,
         "Unicode Input Box pointed to deleted sf [field]. Exit from UnicodeInputBox before releasing"},
        {true, KEY_ESCAPE, "Input Box pointed to deleted sf [field]. Exit from input box before releasing"},
        {false, KEY_LEFT, "Unicode Input Box pointed to NULL variable"},
        {false, KEY_RETURN, "Unicode Input Box pointed to NULL variable"},
        {false, KEY_ESCAPE, "Unicode Input Box pointed to NULL variable"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logged);
        host.queued.clear();
        // This variable belongs to the test and not to the globals' tree, so reset() can destroy
        // it during the edit while `name` stays usable for the next one.
        auto cell = std::make_unique<ScriptVariable>("kept");
        if (!field())
            textItem("field", 400.0f);
        ASSERT_TRUE(box().edit(field(), cell.get(), true));
        if (c.deleteItem)
            data().deleteByName("field");
        else
            cell.reset();
        // Three cases expect the same text, so the count is compared with the one taken just
        // before the key.
        const int32_t before = loggedTimes(c.logged);
        // The key that finds the loss is still taken by the box; the next one is not, since the
        // edit is over by then.
        EXPECT_TRUE(box().onKey(c.key, true));
        EXPECT_EQ(loggedTimes(c.logged), before + 1);
        EXPECT_FALSE(box().enabled);
        EXPECT_EQ(box().targetName(), "");
        EXPECT_FALSE(box().onKey(KEY_RETURN, true));
        EXPECT_FALSE(box().onChar(u'a'));
        EXPECT_FALSE(box().cancel());
        // Checked after the extra Return and cancel(), so it also proves that a detached box
        // queues nothing more.
        EXPECT_EQ(host.queued, std::vector<std::string>{"UnicodeInputBox:name_done"});
        // The box edits again.
        if (!field())
            textItem("field", 400.0f);
        ASSERT_TRUE(box().edit(field(), name, true));
        type(u"k");
        EXPECT_EQ(shown(), u"k|");
        // This cancel queues onFinish once more; the clear at the top of the loop removes it
        // before the next case counts.
        EXPECT_FALSE(box().cancel());
    }
}

// A full text of 1,023 characters takes a character inside it by pushing
// the last one out: the result is the cut text, nothing lands past it.
TEST_F(UnicodeInputBoxTest, AFullTextOfTheLargestSizeGivesTheCutResult)
{
    // The single z marks the last place of a text of exactly TEXT_LIMIT characters, so its loss
    // can be seen.
    std::u16string full(UnicodeInputBox::TEXT_LIMIT - 1, u'a');
    full += u'z';
    // The six characters of "beyond" go over the limit, and the edit drops them when it reads the
    // variable.
    name->setWideText(full + u"beyond");
    ASSERT_TRUE(box().edit(field(), name, false));
    EXPECT_EQ(box().text(), full);
    // Home and Right put the caret at 1, so X lands at index 1, the text begins "aXa" and the
    // caret moves to 2. The z falls off the end, which leaves an a as the last character.
    keys({KEY_HOME, KEY_RIGHT});
    type(u"X");
    ASSERT_EQ(box().text().size(), static_cast<size_t>(UnicodeInputBox::TEXT_LIMIT));
    EXPECT_EQ(box().text().substr(0, 3), u"aXa");
    EXPECT_EQ(box().text().back(), u'a');
    EXPECT_EQ(box().caret(), 2);
    // The shown copy holds the caret and still every character.
    EXPECT_EQ(shown().size(), static_cast<size_t>(UnicodeInputBox::TEXT_LIMIT) + 1);
    // At the end of a full text nothing can be pushed out, so Y is refused; had it been taken, the
    // last character would be Y.
    keys({KEY_END});
    type(u"Y");
    EXPECT_EQ(box().text().back(), u'a');
    EXPECT_TRUE(box().apply());
    // Ending the edit takes the caret mark out, so the variable shrinks by one to the limit
    // itself.
    EXPECT_EQ(shown().size(), static_cast<size_t>(UnicodeInputBox::TEXT_LIMIT));
}

TEST_F(UnicodeInputBoxTest, ScriptsEditThroughUnicodeEdit)
{
    // `item` and `cell` are Lua globals, so the later chunks can use them. The box calls
    // name_check to validate, while name_done is only recorded by the host.
    ASSERT_EQ(lua.run("function name_done() end\n"
                      "function name_check() return true end\n"
                      "item = stillframe:get('field')\n"
                      "cell = globals:get('name')\n"
                      "cell.value = 'Kit'"),
        "");
    // The rows run in order in one Lua state and build on each other: the first four read the
    // starting values, the fifth sets the box up and starts the edit. The later edit on 'another'
    // answers true but changes nothing.
    const std::pair<const char*, const char*> starting[] = {
        {"return unicode_edit:classof()", "UnicodeEdit"},
        {"return unicode_edit.max_length", "-1"},
        {"return unicode_edit.font", "console"},
        {"return unicode_edit.enabled", "false"},
        {"unicode_edit.max_length = 4; unicode_edit.disable_symbol = '.'; unicode_edit.onFinish = 'name_done'; "
         "unicode_edit.onValidateText = 'name_check'; return unicode_edit:edit(item, cell)",
            "true"},
        {"return unicode_edit.enabled", "true"},
        {"return unicode_edit:edit(stillframe:create('another'), cell, true)", "true"},
        {"return unicode_edit.onFinish .. ' ' .. unicode_edit.onValidateText .. ' ' .. unicode_edit.disable_symbol",
            "name_done name_check ."},
    };
    for (const auto& [code, expected] : starting)
        EXPECT_EQ(lua.eval(code), expected) << code;
    // The point is refused, "Kit" and a make four characters, and b finds the text full at its
    // limit of 4.
    type(u".ab");
    EXPECT_EQ(shown(), u"Kita|");
    // The second edit starts empty, so its cancel leaves an empty value and not "Kita". The last
    // rows show that a script can write `enabled` without an edit; it is set back to false before
    // the two refused edits.
    const std::pair<const char*, const char*> ending[] = {
        {"return unicode_edit:apply()", "true"},
        {"return unicode_edit.enabled", "false"},
        {"return cell.value", "Kita"},
        {"return unicode_edit:edit(item, cell, true)", "true"},
        {"return unicode_edit:cancel()", "false"},
        {"return cell.value", ""},
        {"unicode_edit.enabled = true; return unicode_edit.enabled", "true"},
        {"unicode_edit.enabled = false; return unicode_edit:edit(nil, cell)", "false"},
        {"return unicode_edit:edit(item, nil)", "false"},
    };
    for (const auto& [code, expected] : ending)
        EXPECT_EQ(lua.eval(code), expected) << code;
    // One entry comes from apply() and one from cancel(); the refused edits add none.
    EXPECT_EQ(host.queued, (std::vector<std::string>{"UnicodeInputBox:name_done", "UnicodeInputBox:name_done"}));
}

} // namespace
} // namespace kv
