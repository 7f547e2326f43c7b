/*
 * Checks ScriptVariable, a named and typed cell with children, together with the store that gives
 * cells their full paths. The VariableTree tests load source text into an installed globals store,
 * look cells up by dotted path and compare the error blocks that land in the log. The later tests
 * use cells outside a store for values, counts, paths and merging. Parent links are set by get as
 * it walks, not when a tree is loaded, so the order of lookups and link checks matters.
 */
#include "VariableFixture.h"
#include "core/log/Logger.h"
#include "core/variables/VariablesCore.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace kv {
namespace {

using test::treeFrom;

// The error blocks of a log as (cell path, message) pairs.
std::vector<std::pair<std::string, std::string>> errorBlocks(Logger& log)
{
    std::vector<std::pair<std::string, std::string>> blocks;
    const std::string lead = "Reached error at variable [";
    // The message is the record right after the path line, so the loop stops one short of the end
    // to keep i + 1 valid.
    for (int32_t i = 0; i + 1 < log.recordCount(); ++i) {
        const std::string text = log.record(i).text;
        // rfind with position 0 tests for a prefix. The extra - 1 in the length below drops the
        // closing bracket: "Reached error at variable [globals.root]" gives "globals.root".
        if (text.rfind(lead, 0) == 0)
            blocks.emplace_back(text.substr(lead.size(), text.size() - lead.size() - 1), log.record(i + 1).text);
    }
    return blocks;
}

// A globals store holding `source`, installed so reports name their cells.
class VariableTree : public ::testing::Test {
protected:
    void load(std::string_view source)
    {
        ScriptVariable& root = core->globals().ensureRoot();
        VariableSourceError error;
        // A failed ASSERT_TRUE leaves just this function; the test body goes on, with the failure
        // recorded.
        ASSERT_TRUE(parseVariableSource(source, root, error)) << error.message;
    }
    ScriptVariable& root() { return core->globals().ensureRoot(); }

    // Declared before core, and so destroyed after it: messages logged while the store is set up
    // or taken down still have a logger.
    ScopedLogger log;
    ScopedVariablesCore core;
};

TEST_F(VariableTree, GetTakesTheFirstMatchAndLinksParents)
{
    load("a array\n"
         "  b number 1\n"
         "  b number 2\n");
    // Two children are named b; the value 1 shows that the first in order wins.
    ScriptVariable* const cell = root().get("a.b");
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->number(), 1.0f);
    // Both links on the path are set, the one from b to a and the one from a to the root.
    EXPECT_EQ(cell->parent(), root().childAt(0));
    EXPECT_EQ(root().childAt(0)->parent(), &root());
    EXPECT_EQ(log->recordCount(), 0);
}

TEST_F(VariableTree, AMissReportsAtEveryLevelWithItsOwnPath)
{
    struct Case {
        const char* path;
        std::vector<std::pair<std::string, std::string>> blocks;
    };
    // Each level looks up its first segment and hands the rest down. For "a.c.d" the miss happens
    // in a.c, which reports [d]; the null result goes back through a, which reports [c.d], and
    // then the root, which reports [a.c.d]. The deepest cell therefore comes first.
    const Case cases[] = {
        {"a.b",
         {{"globals.root.a", "Variable path [b] is invalid"}, {"globals.root", "Variable path [a.b] is invalid"}}},
        {"a.c.d",
         {{"globals.root.a.c", "Variable path [d] is invalid"},
          {"globals.root.a", "Variable path [c.d] is invalid"},
          {"globals.root", "Variable path [a.c.d] is invalid"}}},
        {"x", {{"globals.root", "Variable path [x] is invalid"}}},
    };
    load("a array\n"
         "  c array\n");
    for (const Case& c : cases) {
        // The rows share one tree and one log, so blocks of the previous row have to go.
        log->clear();
        EXPECT_EQ(root().get(c.path), nullptr) << c.path;
        EXPECT_EQ(errorBlocks(log.get()), c.blocks) << c.path;
    }
    // The cells passed on the way are linked all the same.
    EXPECT_EQ(root().childAt(0)->childAt(0)->parent(), root().childAt(0));
}

TEST_F(VariableTree, AnErrorBlockIsFramedByDashesAndBlankLines)
{
    load("a array\n");
    root().get("zz");
    // A miss at the top level gives a single block of four records: opening dashes, path, message,
    // closing dashes. The blank lines are part of the dash records and not records of their own.
    ASSERT_EQ(log->recordCount(), 4);
    EXPECT_EQ(log->record(0).text, "\n\n\n" + std::string(80, '-'));
    EXPECT_EQ(log->record(1).text, "Reached error at variable [globals.root]");
    EXPECT_EQ(log->record(2).text, "Variable path [zz] is invalid");
    EXPECT_EQ(log->record(3).text, std::string(80, '-') + "\n\n\n");
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(log->record(i).kind, LOG_ERROR);
}

TEST_F(VariableTree, ACellOutsideTheStoresIsReportedWithoutPath)
{
    // This cell hangs in neither store, so its path is empty, but the block keeps its usual form.
    // A null cell gets a block too, which is why two are expected.
    ScriptVariable loose("loose");
    ScriptVariable::reportError(&loose, "Oops %i", 7);
    ScriptVariable::reportError(nullptr, "Requested variable object has NULL ptr");
    const auto blocks = errorBlocks(log.get());
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0], std::make_pair(std::string(), std::string("Oops 7")));
    EXPECT_EQ(blocks[1].second, "Requested variable object has NULL ptr");
}

TEST_F(VariableTree, LocalesCellsAreNamedAfterTheirStore)
{
    ScriptVariable& locales = core->locales().ensureRoot();
    ScriptVariable& cell = locales.appendChild("menu").appendChild("exit");
    std::string path;
    // The path starts with the store's name, then the root's, then the segments down to the cell.
    EXPECT_TRUE(core->pathOf(cell, path));
    EXPECT_EQ(path, "locales.root.menu.exit");
    // A failed pathOf empties the string, so the path from the call before doesn't remain.
    EXPECT_FALSE(core->pathOf(ScriptVariable("elsewhere"), path));
    EXPECT_EQ(path, "");
}

TEST_F(VariableTree, TestWalksWithoutReportsOrLinks)
{
    // The child with the empty name is there for the path "a.", whose second segment is empty.
    load("a array\n"
         "  b array\n"
         "    c boolean true\n"
         "  \"\" number 3\n");
    struct Case {
        const char* path;
        bool found;
    };
    // Each segment matches direct children of the cell reached so far, so "b" isn't found from the
    // root although a has such a child. "" fails because the root has no child with an empty name.
    const Case cases[] = {
        {"a", true}, {"a.b.c", true}, {"a.", true}, {"a.b.d", false}, {"b", false}, {"a.b.c.d", false}, {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(root().test(c.path), c.found) << c.path;
    // Still null after the successful walks above: unlike get, test sets no parent links.
    EXPECT_EQ(root().childAt(0)->parent(), nullptr);
    EXPECT_EQ(log->recordCount(), 0);
}

TEST_F(VariableTree, ASegmentLongerThanANameNeverMatches)
{
    const std::string name63(63, 'n');
    root().appendChild(name63 + "extra"); // stored cut to 63 characters
    EXPECT_EQ(root().childAt(0)->name(), name63);
    EXPECT_TRUE(root().test(name63));
    // The stored name was cut to 63 characters, but a searched segment is not, so the very text
    // that was passed to appendChild doesn't find the cell.
    EXPECT_FALSE(root().test(name63 + "extra"));
    EXPECT_EQ(root().get(name63 + "extra"), nullptr);
}

TEST_F(VariableTree, CreateAppendsMissingSegmentsAsArrays)
{
    load("a number 5\n");
    // The existing a keeps its type and value and gains a child; the missing b and c are added as
    // arrays. The second call finds b and adds just d beside c.
    EXPECT_TRUE(root().create("a.b.c"));
    EXPECT_TRUE(root().create("a.b.d"));
    EXPECT_EQ(test::sourceOf(root()), "a number 5\n"
                                      "  b array\n"
                                      "    c array\n"
                                      "    d array\n");
    EXPECT_FALSE(root().create("x." + std::string(64, 'y')));
    EXPECT_EQ(log->lastText(), "Variable name [" + std::string(64, 'y') + "] is longer than 63 characters");

    // One "d" and MAX_DEPTH times ".d" make 257 segments, one more than the limit of 256.
    std::string deep = "d";
    for (int32_t i = 0; i < ScriptVariable::MAX_DEPTH; ++i)
        deep += ".d";
    EXPECT_FALSE(root().create(deep));
    EXPECT_EQ(log->lastText(), "Variable path is deeper than 256 levels");
}

TEST_F(VariableTree, ChildrenByIndex)
{
    load("list array\n"
         "  first string \"x\"\n"
         "  second string \"y\"\n"
         "rows 2d-array\n"
         "  col array\n"
         "    r1 number 1\n"
         "    r2 number 2\n");
    ScriptVariable& list = *root().childAt(0);
    // child counts from 1 and reports a miss, so 0 is already out of range and 2 is the last of
    // two. childAt and childName count from 0.
    EXPECT_EQ(list.child(2)->text(), "y");
    EXPECT_EQ(list.child(0), nullptr);
    EXPECT_EQ(list.child(3), nullptr);
    const auto blocks = errorBlocks(log.get());
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0], std::make_pair(std::string("globals.root.list"), std::string("Cannot find variable by index [0]")));
    EXPECT_EQ(blocks[1].second, "Cannot find variable by index [3]");

    std::string name;
    EXPECT_TRUE(list.childName(0, name));
    EXPECT_EQ(name, "first");
    EXPECT_FALSE(list.childName(2, name));
    EXPECT_FALSE(list.childName(-1, name));

    const ScriptVariable& rows = *root().childAt(1);
    // Searches the children of the first child, here col, and gives the position counted from 0:
    // r1 is 0 and r2 is 1.
    EXPECT_EQ(rows.findInFirstChild("r2"), 1);
    EXPECT_EQ(rows.findInFirstChild("r3"), -1);
    EXPECT_EQ(rows.childAt(0)->findInFirstChild("r1"), -1); // r1 has no children
}

TEST(ScriptVariableValue, ReadingEachTypeAsBoolNumberAndText)
{
    struct Case {
        const char* what;
        std::function<void(ScriptVariable&)> set;
        bool asBool;
        float asNumber;
        std::string asText;
    };
    // A text is false just when it is exactly "0" or "false"; case counts, and the empty text is
    // true although its number is 0. Numbers are read from the start of the text, so "  2.5e1
    // apples" gives 25 and "1,5" gives 1. Numbers become text with six decimals, and invalid and
    // array cells give the name of their type. Wide text is converted to the code page first,
    // which turns U+0410 into the byte C0.
    const Case cases[] = {
        {"empty", [](ScriptVariable&) {}, false, 0.0f, ""},
        {"true", [](ScriptVariable& v) { v.setBool(true); }, true, 1.0f, "true"},
        {"false", [](ScriptVariable& v) { v.setBool(false); }, false, 0.0f, "false"},
        {"empty text", [](ScriptVariable& v) { v.setText(""); }, true, 0.0f, ""},
        {"text 0", [](ScriptVariable& v) { v.setText("0"); }, false, 0.0f, "0"},
        {"text false", [](ScriptVariable& v) { v.setText("false"); }, false, 0.0f, "false"},
        {"text FALSE", [](ScriptVariable& v) { v.setText("FALSE"); }, true, 0.0f, "FALSE"},
        {"comma ends the number", [](ScriptVariable& v) { v.setText("1,5"); }, true, 1.0f, "1,5"},
        {"leading number", [](ScriptVariable& v) { v.setText("  2.5e1 apples"); }, true, 25.0f, "  2.5e1 apples"},
        {"wide 0", [](ScriptVariable& v) { v.setWideText(u"0"); }, false, 0.0f, "0"},
        {"wide Cyrillic", [](ScriptVariable& v) { v.setWideText(u"\u0410-7"); }, true, 0.0f, "\xC0-7"},
        {"wide number", [](ScriptVariable& v) { v.setWideText(u"-3.25"); }, true, -3.25f, "-3.25"},
        {"number", [](ScriptVariable& v) { v.setNumber(2.5f); }, true, 2.5f, "2.500000"},
        {"zero", [](ScriptVariable& v) { v.setNumber(0.0f); }, false, 0.0f, "0.000000"},
        {"negative", [](ScriptVariable& v) { v.setNumber(-0.125f); }, true, -0.125f, "-0.125000"},
        {"invalid", [](ScriptVariable& v) { EXPECT_TRUE(v.setType(VARIABLE_INVALID)); }, false, 0.0f, "invalid"},
        {"array", [](ScriptVariable& v) { EXPECT_TRUE(v.setType(VARIABLE_ARRAY)); }, false, 0.0f, "array"},
        {"2d-array", [](ScriptVariable& v) { EXPECT_TRUE(v.setType(VARIABLE_2D_ARRAY)); }, false, 0.0f, "2d-array"},
    };
    for (const Case& c : cases) {
        // A new cell for each row, so that no value or type is left from the row before.
        ScriptVariable cell("v");
        c.set(cell);
        EXPECT_EQ(cell.asBool(), c.asBool) << c.what;
        EXPECT_EQ(cell.asNumber(), c.asNumber) << c.what;
        EXPECT_EQ(cell.asText(), c.asText) << c.what;
    }
}

TEST(ScriptVariableValue, WideTextIsTheTextInTheCodePage)
{
    ScriptVariable cell;
    // These two bytes are Windows-1251 letters, which a read as wide text turns into U+0410 and
    // U+0431.
    cell.setText("\xC0\xE1");
    EXPECT_EQ(cell.asWideText(), u"\u0410\u0431");
    cell.setNumber(1.5f);
    EXPECT_EQ(cell.asWideText(), u"1.500000");
    // U+263A has no place in Windows-1251. It comes back intact, so a wide cell returns its own
    // text without a detour through the code page, where it would turn into a question mark.
    cell.setWideText(u"\u263A");
    EXPECT_EQ(cell.asWideText(), u"\u263A");
    EXPECT_EQ(cell.type(), VARIABLE_WSTRING);
}

TEST(ScriptVariableValue, SettersReplaceTypeAndValue)
{
    ScriptVariable cell("v");
    cell.setWideText(u"old");
    cell.setText("new");
    EXPECT_EQ(cell.type(), VARIABLE_STRING);
    // The wide text is dropped when the cell turns into a string, so a cell doesn't hold two texts
    // at once.
    EXPECT_TRUE(cell.wideText().empty());
    cell.clearText();
    EXPECT_EQ(cell.type(), VARIABLE_STRING);
    EXPECT_EQ(cell.asText(), "");
    // A refused type number changes nothing; the cell is still the string it was.
    EXPECT_FALSE(cell.setType(8));
    EXPECT_FALSE(cell.setType(-1));
    EXPECT_EQ(cell.type(), VARIABLE_STRING);
}

TEST(ScriptVariableValue, ClearDropsChildrenAndTextButKeepsTheRest)
{
    ScriptVariable cell("keep");
    cell.setNumber(4.0f);
    cell.setPersistent(true);
    // The second call works on the new child, so this builds keep, a, b as a chain. The number
    // cell doesn't turn into an array by getting a child, as the type check below shows.
    cell.appendChild("a").appendChild("b");
    cell.clear();
    EXPECT_EQ(cell.childCount(), 0);
    EXPECT_EQ(cell.type(), VARIABLE_NUMBER);
    EXPECT_EQ(cell.number(), 4.0f);
    EXPECT_EQ(cell.name(), "keep");
    EXPECT_TRUE(cell.persistent());

    // For a text cell clear empties the text and keeps the type, whereas the number above kept its
    // value.
    cell.setText("gone");
    cell.clear();
    EXPECT_EQ(cell.type(), VARIABLE_STRING);
    EXPECT_EQ(cell.text(), "");
}

TEST(ScriptVariableValue, ValueEquality)
{
    struct Case {
        const char* what;
        std::function<void(ScriptVariable&, ScriptVariable&)> set;
        bool equal;
    };
    // Type and value both count: the same "x" as string and as wstring is not equal. Names don't
    // count, since the two cells are always named differently, and neither do children, as the
    // last row shows.
    const Case cases[] = {
        {"both empty", [](ScriptVariable&, ScriptVariable&) {}, true},
        {"same text", [](ScriptVariable& a, ScriptVariable& b) { a.setText("x"); b.setText("x"); }, true},
        {"other text", [](ScriptVariable& a, ScriptVariable& b) { a.setText("x"); b.setText("X"); }, false},
        {"text and wide text", [](ScriptVariable& a, ScriptVariable& b) { a.setText("x"); b.setWideText(u"x"); }, false},
        {"same number", [](ScriptVariable& a, ScriptVariable& b) { a.setNumber(1); b.setNumber(1); }, true},
        {"other number", [](ScriptVariable& a, ScriptVariable& b) { a.setNumber(1); b.setNumber(2); }, false},
        {"booleans", [](ScriptVariable& a, ScriptVariable& b) { a.setBool(true); b.setBool(false); }, false},
        {"arrays with other children",
         [](ScriptVariable& a, ScriptVariable& b) {
             EXPECT_TRUE(a.setType(VARIABLE_ARRAY));
             EXPECT_TRUE(b.setType(VARIABLE_ARRAY));
             a.appendChild("x");
         },
         true},
    };
    for (const Case& c : cases) {
        ScriptVariable a("a");
        ScriptVariable b("b");
        c.set(a, b);
        EXPECT_EQ(a.valueEquals(b), c.equal) << c.what;
    }
}

TEST(ScriptVariableValue, AssignFromTakesNameTailTypeAndValue)
{
    // A name may hold dots. assignFrom takes the part after the last one, so "path.to.leaf"
    // becomes "leaf".
    ScriptVariable source("path.to.leaf");
    source.setWideText(u"w");
    ScriptVariable target("old");
    target.setPersistent(true);
    target.appendChild("kept");
    target.assignFrom(source);
    EXPECT_EQ(target.name(), "leaf");
    EXPECT_EQ(target.type(), VARIABLE_WSTRING);
    EXPECT_EQ(target.wideText(), u"w");
    // The target's own children and its persistent mark survive; just name, type and value are
    // replaced.
    EXPECT_EQ(target.childCount(), 1);
    EXPECT_TRUE(target.persistent());
}

TEST(ScriptVariableTreeWalks, FullPathAndCounts)
{
    const auto root = treeFrom("a array\n"
                               "  b number 1\n"
                               "  c array\n"
                               "    d number 2\n"
                               "e boolean true\n");
    ScriptVariable& d = *root->childAt(0)->childAt(1)->childAt(0);
    std::string path;
    // The result starts with a dot and includes the name of the cell the search starts from. The
    // search goes down through the children and needs no parent links.
    EXPECT_TRUE(root->fullPath(d, path));
    EXPECT_EQ(path, ".root.a.c.d");
    path = "prefix";
    // d isn't below this cell, so the search fails and leaves the string as it was, unlike pathOf,
    // which empties it.
    EXPECT_FALSE(root->childAt(1)->fullPath(d, path));
    EXPECT_EQ(path, "prefix");

    // countCells leaves out the cell it is called on: a, b, c, d and e make 5, and the leaf d
    // gives 0. countPersistent includes it, so a marked leaf gives 1 and the marked root with d
    // gives 2.
    EXPECT_EQ(root->countCells(), 5);
    EXPECT_EQ(d.countCells(), 0);
    EXPECT_EQ(root->countPersistent(), 0);
    d.setPersistent(true);
    root->setPersistent(true);
    EXPECT_EQ(root->countPersistent(), 2);
    EXPECT_EQ(d.countPersistent(), 1);
}

TEST(ScriptVariableTreeWalks, AFullPathStopsAt1023Characters)
{
    ScriptVariable root("root");
    ScriptVariable* cell = &root;
    // The full path would be 5 characters for ".root" and 20 times 64 for the dotted names, 1285
    // in all. It is cut to the limit, and the call still succeeds.
    for (int32_t i = 0; i < 20; ++i)
        cell = &cell->appendChild(std::string(63, static_cast<char>('a' + i)));
    std::string path;
    EXPECT_TRUE(root.fullPath(*cell, path));
    EXPECT_EQ(path.size(), ScriptVariable::MAX_PATH);
}

TEST(ScriptVariableMerge, AttachMovesTheSourceTreeToANewPath)
{
    ScopedLogger log;
    const auto target = treeFrom("ui array\n"
                                 "  title string \"T\"\n");
    const auto source = treeFrom("size number 12\n"
                                 "color string \"red\"\n",
                                 "font");
    // The source's root carries a value of its own, which must arrive on the new font cell along
    // with the children.
    source->setNumber(3.0f);
    EXPECT_TRUE(ScriptVariable::merge(*target, "ui.font", *source, MERGE_ATTACH));
    // The children are moved and not copied, so the source is left without them.
    EXPECT_EQ(source->childCount(), 0);
    EXPECT_EQ(test::sourceOf(*target), "ui array\n"
                                       "  title string \"T\"\n"
                                       "  font number 3\n"
                                       "    size number 12\n"
                                       "    color string \"red\"\n");
    EXPECT_EQ(log->recordCount(), 0);
}

TEST(ScriptVariableMerge, AttachOverAnExistingPathUpdatesAndKeepsPersistentValues)
{
    ScopedLogger log;
    const auto target = treeFrom("ui array\n"
                                 "  font array\n"
                                 "    size number 10\n"
                                 "    color string \"blue\"\n");
    // Marks color so that the merge must leave "blue" alone, while size goes from 10 to 12 and the
    // missing bold is added at the end.
    target->get("ui.font.color")->setPersistent(true);
    const auto source = treeFrom("size number 12\n"
                                 "color string \"red\"\n"
                                 "bold boolean true\n",
                                 "font");
    EXPECT_TRUE(source->setType(VARIABLE_ARRAY));
    EXPECT_TRUE(ScriptVariable::merge(*target, "ui.font", *source, MERGE_ATTACH));
    // Merging onto an existing path is announced by a warning with the target path first and the
    // source's name second. An info line follows for the changed size, whereas a merge to a new
    // path logs nothing.
    EXPECT_EQ(log->record(0).text, "Merge variable [ui.font] to [font]");
    EXPECT_EQ(log->record(0).kind, LOG_WARNING);
    EXPECT_EQ(log->record(1).text, "Update variable value [size]");
    EXPECT_EQ(log->record(1).kind, LOG_INFO);
    EXPECT_EQ(test::sourceOf(*target), "ui array\n"
                                       "  font array\n"
                                       "    size number 12\n"
                                       "    color string \"blue\"\n"
                                       "    bold boolean true\n");
}

} // namespace
} // namespace kv
