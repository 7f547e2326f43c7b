// Runs the kvvars executable as a user would.
#include "VariableSource.h"
#include "core/stream/MemoryStream.h"
#include "core/variables/ScriptVariable.h"
#include "support/StreamBytes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace kv {
namespace {

// Keeps the two output streams apart, so that the tests can tell printed results from error
// messages.
struct KvvarsRun {
    int exitCode;
    std::string out;
    std::string err;
};

// Runs kvvars with `arguments` (shell words) inside the folder.
KvvarsRun kvvars(const test::TempDir& dir, const std::string& arguments)
{
    // Changing into the folder first lets the arguments use bare file names and puts both capture
    // files there. The arguments stay unquoted so that the shell splits them into words.
    const std::string command = "cd '" + dir.path() + "' && '" KVVARS_PATH "' " + arguments + " >out.txt 2>err.txt";
    const int status = std::system(command.c_str());
    // std::system answers a wait status; the exit code is its second byte.
    return {(status >> 8) & 0xFF, dir.read("out.txt"), dir.read("err.txt")};
}

// Written exactly as the print command lays it out, with its indentation, quotes and number form,
// because the print test compares the output with this text byte for byte.
const char* const SOURCE = "system array\n"
                           "  SF_ui_title string \"Sample\"\n"
                           "  volume number 0.5\n";

// The bytes the engine's own writer makes of SOURCE under a root.
std::string engineRecord(const std::string& rootName)
{
    // The root's name is part of the written bytes, so callers must pass the name the tool
    // chooses: "root" for a plain build, and "font", the last part of the path, for --attach
    // ui.font.
    ScriptVariable root(rootName, VARIABLE_ARRAY);
    VariableSourceError error;
    EXPECT_TRUE(parseVariableSource(SOURCE, root, error));
    MemoryStream stream;
    EXPECT_GE(root.write(stream), 0);
    return test::contentsOf(stream);
}

TEST(KvvarsTool, HelpAndUsageErrors)
{
    test::TempDir dir;
    const KvvarsRun help = kvvars(dir, "--help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.out.rfind("Usage:", 0), 0u);

    // The empty string runs the tool with no arguments at all. Each case must give exit code 2 and
    // point to the help on the error stream.
    for (const char* arguments : {"", "frobnicate", "build only-one", "build --attach", "print", "print a b"}) {
        const KvvarsRun run = kvvars(dir, arguments);
        EXPECT_EQ(run.exitCode, 2) << arguments;
        EXPECT_NE(run.err.find("see kvvars --help"), std::string::npos) << arguments;
    }
}

TEST(KvvarsTool, BuildsWithTheEnginesWriterAndPrintsBack)
{
    test::TempDir dir;
    dir.write("globals.txt", SOURCE);
    ASSERT_EQ(kvvars(dir, "build globals.txt globals.ptxt4").exitCode, 0);
    EXPECT_EQ(dir.read("globals.ptxt4"), engineRecord("root"));
    const KvvarsRun printed = kvvars(dir, "print globals.ptxt4");
    EXPECT_EQ(printed.exitCode, 0);
    EXPECT_EQ(printed.out, SOURCE);

    ASSERT_EQ(kvvars(dir, "build --attach ui.font globals.txt font.txt4").exitCode, 0);
    const std::string resource = dir.read("font.txt4");
    // The attach path comes first, behind a two-byte length with the low byte first: 7 for
    // "ui.font". The explicit size 2 keeps the zero byte in the expected string. 2 + 7 = 9 is
    // where the variable record starts.
    EXPECT_EQ(resource.substr(0, 9), std::string("\x07\x00", 2) + "ui.font");
    EXPECT_EQ(resource.substr(9), engineRecord("font"));
    EXPECT_EQ(kvvars(dir, "print font.txt4").out, std::string("# attached at ui.font\n") + SOURCE);
}

TEST(KvvarsTool, BadInputGivesItsExitCode)
{
    test::TempDir dir;
    // The mistake is on the second line, which the expected message must name.
    dir.write("bad.txt", "a array\n  b numbr 1\n");
    dir.write("good.txt", SOURCE);
    // The hex escape ends before g, which is no hex digit, so the first byte is 0x40. Read as a
    // name length that is 64, one above the limit of 63.
    dir.write("broken.ptxt4", "\x40garbage");
    // A complete record followed by one extra byte must be refused, not read as far as it goes.
    dir.write("trailing.ptxt4", engineRecord("root") + "x");

    const KvvarsRun bad = kvvars(dir, "build bad.txt out.ptxt4");
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_EQ(bad.err, "bad.txt:2: unknown type 'numbr'\n");
    EXPECT_EQ(dir.read("out.ptxt4"), "");

    const KvvarsRun broken = kvvars(dir, "print broken.ptxt4");
    EXPECT_EQ(broken.exitCode, 1);
    EXPECT_NE(broken.err.find("Variable name length 64 is above 63"), std::string::npos);
    EXPECT_EQ(kvvars(dir, "print trailing.ptxt4").exitCode, 1);

    // Exit code 3 is for files that cannot be read or written, as against 1 for content that is
    // wrong. The missing output folder counts as the former, the overlong attach path below as the
    // latter, though good.txt itself is valid.
    EXPECT_EQ(kvvars(dir, "build missing.txt out.ptxt4").exitCode, 3);
    EXPECT_EQ(kvvars(dir, "print missing.ptxt4").exitCode, 3);
    EXPECT_EQ(kvvars(dir, "build good.txt no/such/folder/out.ptxt4").exitCode, 3);
    EXPECT_EQ(kvvars(dir, "build --attach " + std::string(1024, 'p') + " good.txt out.txt4").exitCode, 1);
}

} // namespace
} // namespace kv
