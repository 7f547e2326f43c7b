// kvdlg's text form: what it compiles (labels lower-cased and sorted, texts
// kept whole) and the statements it refuses, named by line.
#include "DialogDataFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace kv::test {
namespace {

// Compiles short source texts and reads back the labels, phrases and commands, without building a
// game or a package. Correct text goes through dialogFrom, while the refused statements call the
// compiler directly to compare its error text. The last test reads a sample from disk, so
// KV_SAMPLES_DIR must lead to the samples folder.
TEST(DialogSourceTest, CompilesLabelsLowerCasedAndSorted)
{
    const KvDialogData data = dialogFrom("# a comment\nlabel Zed\nlabel Alpha\n  phrase p 2\n"
                                         "  command 1.25 script keeper foo  bar baz \n  skip 0 camera - b2 [3 cam_sea]\n");
    ASSERT_EQ(data.labels.size(), 2u);
    EXPECT_EQ(data.labels[0].name, "alpha");
    EXPECT_EQ(data.labels[1].name, "zed");
    const DialogPhrase& phrase = data.labels[0].phrases.at(0);
    // The text runs to the end of the line: the double blank inside it is kept and the blank at
    // its end is dropped.
    EXPECT_EQ(phrase.commands.at(0), (DialogCommand{DIALOG_COMMAND_SCRIPT, 1.25f, "keeper", "foo  bar baz"}));
    // A skip command goes into its own list and not among the phrase's commands, and "-" compiles
    // to an empty object name.
    EXPECT_EQ(phrase.skip.at(0), (DialogCommand{DIALOG_COMMAND_CAMERA, 0.0f, "", "b2 [3 cam_sea]"}));
}

TEST(DialogSourceTest, RefusesWrongStatementsByLine)
{
    // Lines count from 1. The two labels "A" and "a" clash only after lower-casing, and that error
    // names the label rather than a line.
    const struct {
        const char* source;
        const char* error;
    } cases[] = {
        {"phrase p 1\n", "line 1: a phrase needs a label above it"},
        {"label a\ncommand 0 voice k\n", "line 2: a command needs a phrase above it"},
        {"label a\nphrase p\n", "line 2: a phrase needs one number for its delay after its id"},
        {"label a\nphrase p 1,5\n", "line 2: a phrase needs one number for its delay after its id"},
        {"label a\nphrase p 1\ncommand 0 shout k\n", "line 3: unknown command kind [shout]"},
        {"label a\nphrase p 1\ncommand x voice k\n", "line 3: a command's delay must be a number, not [x]"},
        {"label a\nphrase p 1\ncommand 0 voice\n", "line 3: a command needs an object (\"-\" for none)"},
        {"label a\nphrase p 1\ncommand 0 -- invalid command -- k\n", "line 3: unknown command kind [--]"},
        {"label A\nlabel a\n", "label [a] given twice"},
        {"speak now\n", "line 1: unknown statement [speak]"},
    };
    for (const auto& c : cases) {
        KvDialogData data;
        EXPECT_EQ(tools::dialogFromSource(c.source, data), c.error) << c.source;
        // Nothing of a refused source is handed out, not even the label that was read correctly
        // before the wrong line.
        EXPECT_TRUE(data.labels.empty());
    }
}

TEST(DialogSourceTest, TheSamplesKeeperGreetsSkipsAndEnds)
{
    // If the file can't be opened the source stays empty, and the test stops at the missing
    // greeting label.
    std::ifstream file(std::string(KV_SAMPLES_DIR) + "/demo/dialogs/keeper.txt");
    std::stringstream source;
    source << file.rdbuf();
    const KvDialogData keeper = dialogFrom(source.str());
    const DialogLabel* const greeting = keeper.findLabel("greeting");
    ASSERT_NE(greeting, nullptr);
    // Three phrases and the end program a stop plays; the second has a skip
    // program, the third waits to be skipped or stopped.
    ASSERT_EQ(greeting->phrases.size(), 4u);
    ASSERT_NE(greeting->endPhrase(), nullptr);
    EXPECT_FALSE(greeting->phrases[1].skip.empty());
    EXPECT_LT(greeting->phrases[2].delay, 0.0f);
    // Gathered over all phrases, so a wanted command may stand in any of them; the skip programs
    // are left out.
    std::vector<std::pair<int32_t, std::string>> commands;
    for (const DialogPhrase& phrase : greeting->phrases)
        for (const DialogCommand& command : phrase.commands)
            commands.emplace_back(command.kind, command.text);
    // Only the first pair spells out its type: the list takes its element type from it, as bare
    // braces can't supply one.
    for (const auto& wanted : {std::pair<int32_t, std::string>{DIALOG_COMMAND_VOICE, "keeper\\hello"},
                               {DIALOG_COMMAND_SCRIPT, "foo bar"}, {DIALOG_COMMAND_CAMERA, "1 [3 cam_quay *keeper]"}})
        EXPECT_NE(std::find(commands.begin(), commands.end(), wanted), commands.end()) << wanted.second;
}

} // namespace
} // namespace kv::test
