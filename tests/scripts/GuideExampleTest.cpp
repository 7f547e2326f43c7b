// docs/making-a-game.md's example game, made from the guide's own code
// blocks: the files it shows are written, the commands it gives are run (its
// picture converted by kvimage, its sound made by kvsound), the log must hold
// the lines the guide says it holds and no Error or SysError line but those
// the guide names, and the save's picture must show the picture's colours.
// So the guide cannot drift from the engine, scripts/build-game.sh and the
// tools.
#include "core/file/FilePath.h"
#include "core/image/ImageBuffer.h"
#include "core/image/ImageFile.h"
#include "core/log/Logger.h"
#include "core/util/TextLines.h"
#include "platform/fs/FileSystem.h"
#include "platform/process/Process.h"
#include "support/ExpectedErrors.h"
#include "support/GameLog.h"
#include "support/ImageSamples.h"
#include "support/ScopedEnvironment.h"
#include "support/SourceDir.h"
#include "support/TempDir.h"

#include <filesystem>

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace kv {
namespace {

// Turns the guide into a game, runs it and compares the results with the guide's own text. The
// Markdown is cut into blocks, and a block's attributes decide its use: file= writes a file, run
// adds to one shell script, log gives the expected log lines. The script runs in a temporary
// folder that links to the source scripts and the build, then the log, the terminal output and the
// saved picture are checked in turn. A separate test holds the guide's list of expected errors
// against sample lines, and the run relies on the same list.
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
    // Points into the vector, which push_back may move. It is null whenever a block is added,
    // because a fence met while a block is open closes that block first, so it does not dangle.
    CodeBlock* open = nullptr;
    while (std::getline(lines, line)) {
        if (line.rfind("```", 0) == 0) {
            // While a block is open, a line starting with three backticks ends it, whatever
            // follows them. A block left open at the end of the text still stays in the result.
            if (open) {
                open = nullptr;
                continue;
            }
            const std::string info = line.substr(3);
            const size_t blank = info.find(' ');
            // The info string is split at its first blank: "sh run" gives language "sh" and
            // attributes "run". With no blank the whole string is the language, and a bare fence
            // leaves both empty.
            blocks.push_back({info.substr(0, blank), blank == std::string::npos ? "" : info.substr(blank + 1), ""});
            open = &blocks.back();
        } else if (open) {
            // getline drops the line break, so it is put back. A written file therefore ends with
            // a newline, and joined command blocks don't run into each other.
            open->text += line + "\n";
        }
    }
    return blocks;
}

// A final newline adds no empty line: "a\nb\n" gives two lines, and empty text gives none.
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
        // The search runs from the end of the line, so quotes inside the value are kept: key "a
        // "b" c" gives a "b" c.
        const size_t close = line.rfind('"');
        // With a single quote on the line, close equals open and the line is passed over. The
        // search then goes on with the next line holding the key.
        if (at != std::string::npos && open != std::string::npos && close > open)
            return line.substr(open + 1, close - open - 1);
    }
    return "";
}

// Compares the three low bytes one by one and ignores the top byte. The tolerance is inclusive:
// with 40, a channel of 215 passes against 255 and one of 214 fails.
bool rgbClose(uint32_t actual, uint32_t expected, int32_t tolerance)
{
    for (const int32_t shift : {0, 8, 16}) {
        // The channels become signed before they are subtracted, since an unsigned difference
        // below zero would wrap to a huge value.
        const auto channel = [shift](uint32_t colour) { return static_cast<int32_t>((colour >> shift) & 0xFF); };
        if (std::abs(channel(actual) - channel(expected)) > tolerance)
            return false;
    }
    return true;
}

TEST(GuideExample, TheGuidesTableOfExpectedErrorsIsReadAndHeld)
{
    const std::vector<std::string> patterns =
        test::expectedErrorPatterns(readFileToString(test::sourceDir() + "/docs/making-a-game.md"));
    // The count is exact, so a pattern added to or taken from the guide must be matched by a
    // change here, and preferably by a sample line below.
    ASSERT_EQ(patterns.size(), 22u) << "the scene and model loaders, a model without model data, a camera "
                                       "target's bone and its removal, the controller, the physics model and a "
                                       "model's physics (named or not yet), a walk that needs a body, a position "
                                       "controller chosen as the main character, the triggers "
                                       "made and switched on, the waypoint set, the "
                                       "path grid, the rain map's refused write, a scene without screen actions, a save without a "
                                       "quest and a restored dialog popped";
    // Many of the refused lines are near misses of accepted ones: an empty name, a trailing
    // exclamation mark, a missing leading blank. They show that the patterns match whole lines and
    // don't accept more than the guide names.
    const struct {
        const char* line;
        bool expected;
    } cases[] = {
        {"Fail while create model [cube]: Resource file [cube.mh4] not found", true},
        {"Fail while create scene data [garden]: Resource file [garden.ms4] not found", true},
        {"Fail while create model []: Resource file [.mh4] not found", false},
        {"Fail while create model [cube]: Resource file [cube.mh4] not found!", false},
        {"VideoDevice.CreateMouseSurf D3DXGetImageInfoFromFile", false},
        {"Main character without controller: Attach conroller first", true},
        {"Can't create model [keeper]: resource not found", true},
        {"Can't crate waypoint resources [garden]", true},
        {"Fail while create sprite data [screen]: Resource file [screen.sprite] not found", false},
        {" Cannot create static trigger [gate]: physics scene not found", true},
        {" Try to walk model [keeper] without physics: Movement encoder failed", true},
        {"Controller NOT support NONE target type", true},
        {"Controller NOT support WAYPOINT target type", false},
        {"Try to walk model [keeper] without physics: Movement encoder failed", false},
        {"Camera target: Can't find bone [bip01 head] in model [keeper]", true},
        {"Camera target: Can't find model [keeper]", false},
        {"Cant attach physics: Physics Scene not defined in object [crate_01]", true},
        {"Cant attach physics: Physics Scene not defined in object []", true},
        {" Try to walk model [visitor] without physics: Movement encoder failed", true},
        {"Try to walk model [visitor] without physics: Movement encoder failed", false},
        {"Can't restore quest []: NOT FOUND", true},
        {"Can't restore quest [lighthouse]: NOT FOUND", false},
        // A dialog voice named group\name is packed from its group's subfolder
        // and spoken: its refusal is no longer expected.
        {"0.2#FAILED>>>    keeper.greeting:greeting[[DLG_CMD]](1)>  #speaker>> voice(keeper\\hello)", false},
        {"Fail to create morph [keeper\\hello] for object [keeper]", false},
        {"0.2#FAILED>>>    keeper.greeting:greeting[[DLG_CMD]](1)>  #speaker>> anim([wave])", false},
        {"Can't delete dialog [] from dialog data references list [keeper]", true},
        {"Can't delete dialog [keeper.greeting] from dialog data references list [keeper]", false},
    };
    // Each line is tested alone, so an empty result means that some pattern accepted this very
    // line.
    for (const auto& c : cases)
        EXPECT_EQ(test::unexpectedErrors({c.line}, patterns).empty(), c.expected) << c.line;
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
        // The attributes are tested before the language, so a file block may be in any language.
        // "file=" has five characters, and the rest is the path inside the temporary folder.
        if (block.attributes.rfind("file=", 0) == 0) {
            const std::string path = block.attributes.substr(5);
            dir.write(path, block.text);
            ++files;
            // The title is kept because the game's save folder bears it, and the save is looked up
            // there at the end.
            if (path.find("globals.vars") != std::string::npos)
                title = quotedValue(block.text, "SF_ui_title");
        } else if (block.language == "sh" && block.attributes == "run") {
            // The run blocks are joined in the guide's order and given to one shell, so a variable
            // or folder set in one block still holds in the next.
            commands += block.text;
        } else if (block.language == "text" && block.attributes == "log") {
            // Assigned, not appended: if the guide had several log blocks, the last would count.
            expectedLog = textLines(block.text);
        }
    }
    // These four checks stop the test when the guide's block markers change. Otherwise it would go
    // on with no commands to run or nothing to compare.
    ASSERT_EQ(files, 6) << "data.txt, globals.vars, locale.vars, game.ini, main.lua and the light set's source";
    ASSERT_FALSE(commands.empty()) << "no ```sh run block";
    ASSERT_FALSE(expectedLog.empty()) << "no ```text log block";
    ASSERT_FALSE(title.empty()) << "no SF_ui_title in the guide's globals";

    // The guide's $BELLMORAY/build-release is this test's build, whichever it is.
    const FilePath gamePath(game);
    const std::string build = gamePath.join(gamePath.count() - 2);
    // The parent folder must exist before the two links are made, as creating a symlink does not
    // create its parents.
    std::filesystem::create_directories(dir.file("bellmoray"));
    std::filesystem::create_directory_symlink(test::sourceDir() + "/scripts", dir.file("bellmoray/scripts"));
    std::filesystem::create_directory_symlink(build, dir.file("bellmoray/build-release"));
    test::ScopedEnvironment environment;
    environment.gameProcess(dir.file("share"), dir.file("run"), "offscreen")
        .set("BELLMORAY", dir.file("bellmoray").c_str())
        .set("KV_BUILD_DIR", nullptr);
    // The file is empty and matters for its folder, which exists from here on, before the commands
    // start.
    dir.write("run/.keep", "");
    // With -e the shell stops at the first failing command, and with -u an unset variable is an
    // error. After -c's script, "guide" becomes $0 and the folder $1, so a path with blanks
    // reaches cd whole.
    const int status = platform::runProgram("/bin/bash", {"-euc", "cd \"$1\"\n" + commands, "guide", dir.path()},
                                            dir.file("output.txt"));
    const std::string logPath = dir.file("share/Bellmoray/Game/log/game.log");
    const std::string log = dir.read("share/Bellmoray/Game/log/game.log");
    // An expectation, not an assertion: after a failed run the log and error checks below still
    // report what happened.
    EXPECT_EQ(status, 0) << dir.read("output.txt") << "\n" << log;
    EXPECT_TRUE(test::inOrder(test::logLines(log), expectedLog)) << log;

    // No error but those the guide names; the terminal counts them.
    const std::vector<std::string> errors = test::errorLines(log);
    const std::vector<std::string> patterns =
        test::expectedErrorPatterns(readFileToString(test::sourceDir() + "/docs/making-a-game.md"));
    EXPECT_EQ(test::unexpectedErrors(errors, patterns), std::vector<std::string>{}) << log;
    const std::string output = dir.read("output.txt");
    // The number covers all logged errors, the expected ones included. With three errors the
    // output must end in "3 errors logged, see", the log's path and a newline.
    const std::string count = std::to_string(errors.size()) + " errors logged, see " + logPath + "\n";
    // Without errors the phrase must be absent. With errors the size is compared first, because
    // the subtraction would wrap if the output were shorter than the expected ending.
    EXPECT_TRUE(errors.empty() ? output.find("logged, see") == std::string::npos
                               : output.size() >= count.size() &&
                                     output.compare(output.size() - count.size(), count.size(), count) == 0)
        << output;

    // The save lies where the guide says, and its picture is the guide's
    // picture over the whole screen: kvimage's test card.
    const std::string save = dir.read("share/Bellmoray/" + title + "/save/first.jpg");
    ASSERT_FALSE(save.empty()) << "the save lies where the guide says";
    ScopedLogger quiet;
    ImageBuffer picture;
    ASSERT_TRUE(decodeImage(reinterpret_cast<const uint8_t*>(save.data()), save.size(), picture, false));
    // The points are the centres of the four quarters, as fractions of the width and height. They
    // lie far from the seams, where scaling and JPEG compression mix neighbouring colours.
    const struct {
        double x;
        double y;
        uint32_t colour;
    } quadrants[] = {
        {0.25, 0.25, 0xFF0000}, {0.75, 0.25, 0x00FF00}, {0.25, 0.75, 0x0000FF}, {0.75, 0.75, 0xFFFFFF},
    };
    for (const auto& quadrant : quadrants) {
        const uint32_t actual = test::rgbAt(picture, quadrant.x, quadrant.y);
        // The save is a JPEG, which is lossy, so each channel may be off by up to 40.
        EXPECT_TRUE(rgbClose(actual, quadrant.colour, 40))
            << std::hex << actual << " where the picture has " << quadrant.colour;
    }
}

} // namespace
} // namespace kv
