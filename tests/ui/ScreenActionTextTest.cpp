// The text source of screen actions: what a broken line costs, what is kept,
// and kvactions' compiled files read back and written again unchanged.
#include "core/log/Logger.h"
#include "support/LoggedTexts.h"
#include "support/StreamBytes.h"
#include "support/TempDir.h"
#include "ui/ScreenActionFiles.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace kv {
namespace {

using test::actionOver;
using tools::ActionDataFields;
using tools::ActionScreenFields;

// Feeds texts of screen actions to KvSceneActionData::readText and checks what survives and what
// is logged. The tests of broken lines start from deskFields, which printActionSource turns into a
// good text; editLine then breaks one spot, with rowLine giving the line to hit and message the
// log text expected for it. summary reduces the result to short strings that compare easily. Where
// messages are checked, a ScopedLogger has to stand before the reading, as they are taken from it
// afterwards. Compiled files are compared byte by byte instead.
constexpr const char* SOURCE = "desk.txt";

// Lines of an action block: its grid line, seven fields and 192 rows.
constexpr int32_t ACTION_LINES = 200;

// The line of row `row` of action `action` of the first screen.
int32_t rowLine(int32_t action, int32_t row)
{
    return 2 + ACTION_LINES * action + 8 + row;
}

// Gives the whole logged text, prefix and line number included, so a reader that counts lines
// differently fails the cases that expect a message.
std::string message(int32_t line, const std::string& text)
{
    return "[" + std::string(SOURCE) + "] line " + std::to_string(line) + ": " + text;
}

// Replaces the first `from` after the start of line `line` (1-based).
std::string editLine(std::string text, int32_t line, const std::string& from, const std::string& to)
{
    size_t at = 0;
    for (int32_t i = 1; i < line; ++i)
        at = text.find('\n', at) + 1;
    // The search runs on to the end of the text, not just of the line, so `from` must be specific
    // enough to match on the intended line first. Without a match the text comes back unchanged.
    at = text.find(from, at);
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

std::string rowText(int32_t row, const std::string& cells)
{
    // Row names have at least two digits: row 5 gives d05 and row 100 gives d100.
    return (row < 10 ? "d0" : "d") + std::to_string(row) + " " + cells;
}

ActionDataFields deskFields()
{
    // Corners are inclusive. The drawer fills all 256 columns and 192 rows, so each of its rows is
    // 256 X characters and can be found by rowText. The lamp covers 10 to 19 both ways, so its row
    // 12 has a `.X` where column 9 meets column 10.
    ActionDataFields data = test::oneScreen("desk", {actionOver("drawer", 4, 0, 0, 255, 191),
                                                     actionOver("lamp", 2, 10, 10, 19, 19)});
    // This second screen shows whether the reading went on after damage in the first. Its screen
    // line is 2 + 2 * 200 = 402, right after the two desk actions.
    data.screens.push_back(ActionScreenFields{"zoom", {}, {actionOver("key", 1, 0, 0, 3, 3)}, {}});
    return data;
}

// "screen: action action ..." for each screen read.
std::vector<std::string> summary(const KvSceneActionData& data)
{
    std::vector<std::string> lines;
    for (const ActionScreen& screen : data.screens()) {
        std::string line = std::string(screen.name) + ":";
        // The order is printed too, so that a field lost from a surviving action can be seen:
        // drawer/0 instead of drawer/4.
        for (const ScreenAction& action : screen.items)
            line += " " + std::string(action.name) + "/" + std::to_string(action.order);
        lines.push_back(line);
    }
    return lines;
}

// `edit` takes the sound source and returns the text to read. `logged` lists the messages in
// order, and an empty list means that nothing may be logged, so silent losses such as repeated
// names are pinned down as silent.
struct TextCase {
    const char* what;
    std::function<std::string(std::string)> edit;
    std::vector<std::string> screens;
    std::vector<std::string> logged;
};

TEST(ScreenActionTextTest, BrokenLinesCostWhatTheyMust)
{
    // Equals the cells of a drawer row; substr(1) makes the version of 255 characters. Some
    // lambdas hold it by reference, so it has to live as long as `cases`.
    const std::string full(256, 'X');
    const std::vector<TextCase> cases = {
        {"a sound source", [](std::string text) { return text; }, {"desk: drawer/4 lamp/2", "zoom: key/1"}, {}},
        {"a row of 255 characters stays clear",
         [&](std::string text) { return editLine(text, rowLine(0, 5), rowText(5, full), rowText(5, full.substr(1))); },
         {"desk: drawer/4 lamp/2", "zoom: key/1"},
         {message(rowLine(0, 5),
                  "broken screen action image character. Expected line len 256, but found 255")}},
        {"a lower-case x drops the action and ends the reading",
         [&](std::string text) { return editLine(text, rowLine(1, 12), ".X", ".x"); },
         {"desk: drawer/4"},
         {message(rowLine(1, 12), "broken screen action image character. Expected [X] or [.], but found [78]"),
          message(rowLine(1, 13), "readValidData: Expected [screen] field, but found [d13].")}},
        {"a missing row drops the action",
         [&](std::string text) { return editLine(text, rowLine(1, 100), "d100 ", "e100 "); },
         {"desk: drawer/4"},
         {message(rowLine(1, 100), "readValidData: Expected [d100] field, but found [e100]."),
          message(rowLine(1, 100) - 1, "broken screen action image character. Expected data field [d100]"),
          message(rowLine(1, 100), "readValidData: Expected [screen] field, but found [e100].")}},
        {"characters after the 256th are ignored",
         [&](std::string text) { return editLine(text, rowLine(0, 3), rowText(3, full), rowText(3, full + "zz")); },
         {"desk: drawer/4 lamp/2", "zoom: key/1"}, {}},
        {"a second action of the same name is dropped",
         [](std::string text) { return editLine(text, 2 + ACTION_LINES, "grid lamp", "grid drawer"); },
         {"desk: drawer/4", "zoom: key/1"}, {}},
        {"a second screen of the same name is dropped",
         [](std::string text) { return editLine(text, 2 + 2 * ACTION_LINES, "screen zoom", "screen desk"); },
         {"desk: drawer/4 lamp/2"}, {}},
        {"a screen without a name is dropped with its actions",
         [](std::string text) { return editLine(text, 1, "screen desk", "screen "); },
         {"zoom: key/1"}, {message(1, "screen without a name: its block is dropped")}},
        {"an action without a name is dropped, the next one read",
         [](std::string text) { return editLine(text, 2, "grid drawer", "grid   "); },
         {"desk: lamp/2", "zoom: key/1"}, {message(2, "screen action without a name: its block is dropped")}},
        {"a missing field keeps its value and the next is sought at the same line",
         [](std::string text) { return editLine(text, 3, "order 4\n", ""); },
         {"desk: drawer/0 lamp/2", "zoom: key/1"},
         {message(3, "readValidData: Expected [order] field, but found [help.x].")}},
        {"another field where an action begins ends the screen and the reading",
         [](std::string text) { return editLine(text, 2 + ACTION_LINES, "grid lamp", "grip lamp"); },
         {"desk: drawer/4"},
         {message(2 + ACTION_LINES, "readValidData: Expected [grid] field, but found [grip]."),
          message(2 + ACTION_LINES, "readValidData: Expected [screen] field, but found [grip].")}},
        {"field names are case-sensitive: Screen is not a screen",
         [](std::string text) { return editLine(text, 1, "screen desk", "Screen desk"); }, {},
         {message(1, "readValidData: Expected [screen] field, but found [Screen].")}},
        {"carriage returns and line feeds end lines alike",
         [](std::string text) {
             // After the replacement the line feed stands at at + 1, so the search resumes at at +
             // 2. Resuming any earlier would find the same line feed again and never end.
             for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 2))
                 text.replace(at, 1, "\r\n");
             return text;
         },
         {"desk: drawer/4 lamp/2", "zoom: key/1"}, {}},
        {"an empty text", [](std::string) { return std::string(); }, {}, {}},
    };
    const std::string sound = tools::printActionSource(deskFields());
    for (const TextCase& row : cases) {
        SCOPED_TRACE(row.what);
        ScopedLogger log;
        MemoryStream stream = test::memoryStreamOf(row.edit(sound));
        KvSceneActionData data;
        // The result is 0 for the broken and empty texts as well, so damage shows only in the log
        // and in what is missing from the data.
        EXPECT_EQ(data.readText(stream, SOURCE), 0);
        EXPECT_EQ(summary(data), row.screens);
        EXPECT_EQ(test::loggedTexts(log.get()), row.logged);
    }
}

TEST(ScreenActionTextTest, AShortRowStaysClearAndTheRestIsRead)
{
    ScopedLogger log;
    const std::string full(256, 'X');
    const std::string text = editLine(tools::printActionSource(deskFields()), rowLine(0, 5), rowText(5, full),
                                      rowText(5, full.substr(1)));
    MemoryStream stream = test::memoryStreamOf(text);
    KvSceneActionData data;
    (void)data.readText(stream, SOURCE);
    const ScreenAction& drawer = data.screen(0).action(0);
    // Rows 4 and 6 must keep both end cells, which shows that the short row 5 shifts neither
    // neighbour; row 191 shows that the reading reached the last row.
    for (int32_t y : {0, 4, 6, 191})
        EXPECT_TRUE(drawer.cell(0, y) && drawer.cell(255, y)) << y;
    // The 255 good characters must not be kept in part: the row is clear at both ends and in
    // between.
    for (int32_t x : {0, 100, 255})
        EXPECT_FALSE(drawer.cell(x, 5)) << x;
}

TEST(ScreenActionTextTest, FieldsReadAsTheWriterPrintsThem)
{
    ActionDataFields fields = test::oneScreen("desk", {actionOver("drawer", -3, 5, 6, 7, 8)});
    tools::ActionFields& drawer = fields.screens[0].actions[0];
    drawer.helpX = 1024;
    drawer.helpY = -7;
    drawer.red = 0.1f;
    drawer.green = 1.0f / 3.0f;
    drawer.blue = 0.921568632f;
    drawer.flags = 1;
    MemoryStream stream = test::memoryStreamOf(tools::printActionSource(fields));
    KvSceneActionData data;
    (void)data.readText(stream, SOURCE);
    // Stops the test when no screen was read, since screen(0) below needs one.
    ASSERT_EQ(data.screenCount(), 1);
    const ScreenAction& action = data.screen(0).action(0);
    EXPECT_EQ(action.order, -3);
    EXPECT_EQ(action.help.x, 1024);
    EXPECT_EQ(action.help.y, -7);
    // The floats are compared exactly, so the writer has to print enough digits for the same value
    // to come back. Nine significant digits are enough for any float; a shorter print would show
    // in 1/3.
    EXPECT_EQ(action.red, 0.1f);
    EXPECT_EQ(action.green, 1.0f / 3.0f);
    EXPECT_EQ(action.blue, 0.921568632f);
    EXPECT_EQ(action.flags, 1);
    EXPECT_TRUE(action.cell(5, 6) && action.cell(7, 8));
    EXPECT_FALSE(action.cell(4, 6) || action.cell(8, 8));
}

TEST(ScreenActionTextTest, CompiledFilesReadAndWrittenAgainKeepTheirBytes)
{
    ActionDataFields fields = deskFields();
    fields.screens[0].actions[1].red = 0.92156862f;
    fields.screens[0].actions[1].helpX = 512;
    fields.screens[1].actions[0].flags = 1;
    const test::TempDir folder;
    folder.write("desk.txt", tools::printActionSource(fields));
    std::string error;
    ASSERT_TRUE(tools::compileActionSource(folder.file("desk.txt"), folder.file("desk.as"), error)) << error;
    const std::string compiled = folder.read("desk.as");
    // These bytes come straight from the fields, without passing through text, so the comparison
    // checks printing, reading and compiling together.
    const std::vector<uint8_t> expected = tools::actionDataBytes(fields);
    EXPECT_EQ(compiled, std::string(expected.begin(), expected.end()));

    MemoryStream stream = test::memoryStreamOf(compiled);
    std::unique_ptr<KvSceneActionData> data;
    // The loader returns the number of bytes it read; equality with the file size means that
    // nothing was left over.
    ASSERT_EQ(loadSceneActionData(stream, data), static_cast<int32_t>(compiled.size()));
    const std::vector<uint8_t> again = test::writtenBytes(*data);
    EXPECT_EQ(std::string(again.begin(), again.end()), compiled);
}

TEST(ScreenActionTextTest, CompilingAMissingSourceFails)
{
    const test::TempDir folder;
    std::string error;
    EXPECT_FALSE(tools::compileActionSource(folder.file("none.txt"), folder.file("none.as"), error));
    // The error has to name the source that could not be read, not just report a failure.
    EXPECT_NE(error.find("none.txt"), std::string::npos);
}

} // namespace
} // namespace kv
