// docs/making-a-game.md's example game, made from the guide's own code
// blocks: the files it shows are written, the commands it gives are run, and
// the log must hold the lines the guide says it holds. So the guide cannot
// drift from the engine, scripts/build-game.sh and the tools.
#include "core/file/FilePath.h"
#include "core/util/TextLines.h"
#include "platform/fs/FileSystem.h"
#include "platform/process/Process.h"
#include "support/GameLog.h"
#include "support/ScopedEnvironment.h"
#include "support/SourceDir.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace kv {
namespace {

struct CodeBlock {
    std::string language;
    std::string attributes; // the rest of the info string
    std::string text;
};

// The fenced blocks of a Markdown text, in order.
std::vector<CodeBlock> codeBlocks(const std::string& markdown)
{
    std::vector<CodeBlock> blocks;
    std::istringstream lines(markdown);
    std::string line;
    CodeBlock* open = nullptr;
    while (std::getline(lines, line)) {
        if (line.rfind("```", 0) == 0) {
            if (open) {
                open = nullptr;
                continue;
            }
            const std::string info = line.substr(3);
            const size_t blank = info.find(' ');
            blocks.push_back({info.substr(0, blank), blank == std::string::npos ? "" : info.substr(blank + 1), ""});
            open = &blocks.back();
        } else if (open) {
            open->text += line + "\n";
        }
    }
    return blocks;
}

std::vector<std::string> textLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The quoted value of the line that holds `key`, "" when there is none.
std::string quotedValue(const std::string& text, const std::string& key)
{
    for (const std::string& line : textLines(text)) {
        const size_t at = line.find(key);
        const size_t open = line.find('"', at);
        const size_t close = line.rfind('"');
        if (at != std::string::npos && open != std::string::npos && close > open)
            return line.substr(open + 1, close - open - 1);
    }
    return "";
}

TEST(GuideExample, TheGuidesGameBuildsRunsAndLogsWhatTheGuideSays)
{
    const std::string game = test::builtGame();
    if (!platform::fileExists(game))
        GTEST_FAIL() << "the game is not built at " << game;
    test::TempDir dir;
    const std::vector<CodeBlock> blocks = codeBlocks(readFileToString(test::sourceDir() + "/docs/making-a-game.md"));

    std::string commands;
    std::vector<std::string> expectedLog;
    std::string title;
    int files = 0;
    for (const CodeBlock& block : blocks) {
        if (block.attributes.rfind("file=", 0) == 0) {
            const std::string path = block.attributes.substr(5);
            dir.write(path, block.text);
            ++files;
            if (path.find("globals.vars") != std::string::npos)
                title = quotedValue(block.text, "SF_ui_title");
        } else if (block.language == "sh" && block.attributes == "run") {
            commands = block.text;
        } else if (block.language == "text" && block.attributes == "log") {
            expectedLog = textLines(block.text);
        }
    }
    ASSERT_EQ(files, 5) << "data.txt, globals.vars, locale.vars, game.ini and main.lua";
    ASSERT_FALSE(commands.empty()) << "no ```sh run block";
    ASSERT_FALSE(expectedLog.empty()) << "no ```text log block";
    ASSERT_FALSE(title.empty()) << "no SF_ui_title in the guide's globals";

    const FilePath gamePath(game);
    test::ScopedEnvironment environment;
    environment.gameProcess(dir.file("share"), dir.file("run"), "offscreen")
        .set("BELLMORAY", test::sourceDir().c_str())
        .set("KV_BUILD_DIR", gamePath.join(gamePath.count() - 2).c_str());
    dir.write("run/.keep", "");
    const int status = platform::runProgram("/bin/bash", {"-euc", "cd \"$1\"\n" + commands, "guide", dir.path()},
                                            dir.file("output.txt"));
    const std::string log = dir.read("share/Bellmoray/Game/log/game.log");
    EXPECT_EQ(status, 0) << dir.read("output.txt") << "\n" << log;
    EXPECT_TRUE(test::inOrder(test::logLines(log), expectedLog)) << log;
    EXPECT_TRUE(platform::fileExists(dir.file("share/Bellmoray/" + title + "/save/first.jpg")))
        << "the save lies where the guide says";
}

} // namespace
} // namespace kv
