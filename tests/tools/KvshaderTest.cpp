// The kvshader command line: help, exit codes and the package it writes.
#include "platform/fs/FileSystem.h"
#include "platform/process/Process.h"
#include "render/resource/shader/Container.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <set>

namespace kv {
namespace {

// The kvshader of this build, which the test target depends on.
std::string kvshaderPath()
{
    return KVSHADER_PATH;
}

// The exit status and the captured text of one run. The tests tell three statuses apart: 0 for
// success, 1 for a build that failed on its input and 2 for wrong usage.
struct ToolRun {
    int status;
    std::string output;
};

// Runs the real executable and judges it from outside, by status, text and files. gtest constructs
// a new fixture for each test, so each one starts with its own folder and no package or cache
// carries over from another test.
class Kvshader : public testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so a missing tool is reported
        // as such and not as a row of odd exit statuses.
        ASSERT_TRUE(platform::fileExists(kvshaderPath())) << "kvshader is not built at " << kvshaderPath();
    }

    ToolRun run(const std::vector<std::string>& arguments)
    {
        // Every run in a test writes to this same capture file. The text goes into the ToolRun
        // before the next run, so an earlier result stays usable after a later one.
        const std::string output = dir.file("kvshader.out");
        const int status = platform::runProgram(kvshaderPath(), arguments, output);
        return {status, dir.read("kvshader.out")};
    }

    test::TempDir dir;
};

TEST_F(Kvshader, HelpAndWrongUsage)
{
    const ToolRun help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    // rfind with position 0 can match only at the very start, which makes this a starts-with
    // check.
    EXPECT_EQ(help.output.rfind("Usage: kvshader", 0), 0u) << help.output;
    // Wrong usage must end with status 2, apart from the 1 of a failed build. Besides missing
    // operands and unknown options, the cases hold values out of range (10000 has five digits
    // where names like shaders.0007 carry four, and zero jobs) and options without their partners,
    // such as --key without --output or --cache without --templates.
    for (const std::vector<std::string>& wrong :
        {std::vector<std::string> {}, {"only-one"}, {"--bogus", "a", "b"}, {"--number", "x", "a", "b"},
            {"--number", "10000", "a", "b"}, {"--output"}, {"--templates"}, {"--templates", "t"},
            {"--templates", "t", "--key", "vs_2_0VS_OPS1", "out"}, {"--key", "vs_2_0VS_OPS1", "a", "b"},
            {"--jobs", "0", "--templates", "t", "out"}, {"--cache", "c", "a", "b"}}) {
        const ToolRun result = run(wrong);
        EXPECT_EQ(result.status, 2) << result.output;
    }
}

TEST_F(Kvshader, WritesTheNumberedPackageOrFailsWithStatusOne)
{
    // The file name without .asm becomes the program's key in the package, which the lookup below
    // relies on.
    dir.write("src/ps_2_0PS_Flat.asm", "//! float4 vColorMain : c0\nps_2_0\nmov oC0, c0\n");
    const ToolRun built = run({"--number", "7", dir.file("src"), dir.file("out")});
    ASSERT_EQ(built.status, 0) << built.output;
    EXPECT_NE(built.output.find("wrote " + dir.file("out/shaders.0007") + ": 1 programs"), std::string::npos)
        << built.output;
    // Loading the package through the engine's own Container proves that the file can be read,
    // which the tool's message alone does not.
    Container package("render shaders", 79);
    package.setPath(dir.file("out/shaders.0007"));
    ASSERT_TRUE(package.load());
    EXPECT_NE(package.find("ps_2_0PS_Flat", false), nullptr);

    dir.write("src/ps_2_0PS_Broken.asm", "ps_2_0\nnonsense\n");
    // The good source from above is still in the folder, so one broken program is enough to fail
    // the whole package. Without --number the package would be shaders.0050, the name checked
    // below.
    const ToolRun failed = run({"--quiet", dir.file("src"), dir.file("again")});
    EXPECT_EQ(failed.status, 1);
    EXPECT_NE(failed.output.find("ps_2_0PS_Broken.asm"), std::string::npos) << failed.output;
    EXPECT_FALSE(platform::fileExists(dir.file("again/shaders.0050")));
}

TEST_F(Kvshader, ListsEveryKeyOnce)
{
    const ToolRun listed = run({"--list-keys"});
    ASSERT_EQ(listed.status, 0);
    std::set<std::string> keys;
    size_t lines = 0;
    // Splits the output at newlines. A final newline adds no empty line: "a\nb\n" gives starts 0,
    // 2 and 4, and 4 is the size, so two lines are counted.
    for (size_t start = 0; start < listed.output.size();) {
        const size_t end = listed.output.find('\n', start);
        // On a last line without a newline, end is npos and the length is huge. substr cuts it at
        // the end of the string, and start then moves to the size, which ends the loop.
        keys.insert(listed.output.substr(start, end - start));
        ++lines;
        start = end == std::string::npos ? listed.output.size() : end + 1;
    }
    EXPECT_EQ(lines, 15809u);
    // As many distinct keys as lines means that no key is listed twice.
    EXPECT_EQ(keys.size(), 15809u);
    EXPECT_EQ(listed.output.rfind("vs_2_0vs-dyn20-\n", 0), 0u) << "the load order starts with the dynamic set";
}

// The engine's templates: the whole package, then a rebuild from the cache
// that assembles nothing, and one key alone.
TEST_F(Kvshader, BuildsTheTemplatesAndRebuildsFromItsCache)
{
    // Both runs take exactly these arguments, so the second finds the first one's cache and writes
    // to the same package path.
    const std::vector<std::string> build {"--templates", KV_SHADER_TEMPLATES, "--cache", dir.file("cache"),
        dir.file("out")};
    const ToolRun first = run(build);
    ASSERT_EQ(first.status, 0) << first.output;
    EXPECT_NE(first.output.find("Shader package report: 15809 programs"), std::string::npos) << first.output;
    EXPECT_NE(first.output.find("15809 programs, 15809 assembled, 0 from the cache"), std::string::npos)
        << first.output;
    EXPECT_NE(dir.read("out/shaders.0050.report").find("15809 programs"), std::string::npos);
    // Must be read before the second run, which writes the same file again.
    const std::string firstPackage = dir.read("out/shaders.0050");
    const ToolRun second = run(build);
    ASSERT_EQ(second.status, 0) << second.output;
    EXPECT_NE(second.output.find("15809 programs, 0 assembled, 15809 from the cache"), std::string::npos)
        << second.output;
    EXPECT_EQ(dir.read("out/shaders.0050"), firstPackage) << "the same package";

    // Assembles one key without a package. Its bytes must equal those stored under that key in the
    // full package.
    const ToolRun one = run({"--templates", KV_SHADER_TEMPLATES, "--key", "ps_2_0PS_OPS_C", "--output",
        dir.file("one.bin")});
    ASSERT_EQ(one.status, 0) << one.output;
    const std::string program = dir.read("one.bin");
    Container package("render shaders", 79);
    package.setPath(dir.file("out/shaders.0050"));
    ASSERT_TRUE(package.load());
    MemoryStream* stored = package.find("ps_2_0PS_OPS_C", false);
    ASSERT_NE(stored, nullptr);
    // The length is given explicitly because program bytes may contain zeros, which would end a
    // plain C string early.
    EXPECT_EQ(program, std::string(reinterpret_cast<const char*>(stored->data()), static_cast<size_t>(stored->size())));
}

} // namespace
} // namespace kv
