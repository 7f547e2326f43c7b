// The kvshader command line: help, exit codes and the package it writes.
#include "platform/fs/FileSystem.h"
#include "platform/process/Process.h"
#include "render/shader/Container.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

// The kvshader of this build, which the test target depends on.
std::string kvshaderPath()
{
    return KVSHADER_PATH;
}

struct ToolRun {
    int status;
    std::string output;
};

class Kvshader : public testing::Test {
protected:
    void SetUp() override
    {
        // A missing tool stops the test here, so it cannot be mistaken for one of the exit codes
        // expected below.
        ASSERT_TRUE(platform::fileExists(kvshaderPath())) << "kvshader is not built at " << kvshaderPath();
    }

    ToolRun run(const std::vector<std::string>& arguments)
    {
        const std::string output = dir.file("kvshader.out");
        // The output goes to one file that the next run() uses again, so its text is copied into
        // the result at once.
        const int status = platform::runProgram(kvshaderPath(), arguments, output);
        return {status, dir.read("kvshader.out")};
    }

    test::TempDir dir;
};

TEST_F(Kvshader, HelpAndWrongUsage)
{
    const ToolRun help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    // With position 0 rfind() can match only at the very start, so this asks for a prefix.
    EXPECT_EQ(help.output.rfind("Usage: kvshader", 0), 0u) << help.output;
    // 10000 has one digit more than the four in a package name such as shaders.0007. The others
    // lack an argument, or give an unknown option or a value that is not a number.
    for (const std::vector<std::string>& wrong :
        {std::vector<std::string> {}, {"only-one"}, {"--bogus", "a", "b"}, {"--number", "x", "a", "b"},
            {"--number", "10000", "a", "b"}, {"--output"}}) {
        const ToolRun result = run(wrong);
        EXPECT_EQ(result.status, 2) << result.output;
    }
}

TEST_F(Kvshader, WritesTheNumberedPackageOrFailsWithStatusOne)
{
    dir.write("src/ps_2_0PS_Flat.asm", "//! float4 vColorMain : c0\nps_2_0\nmov oC0, c0\n");
    const ToolRun built = run({"--number", "7", dir.file("src"), dir.file("out")});
    ASSERT_EQ(built.status, 0) << built.output;
    EXPECT_NE(built.output.find("wrote " + dir.file("out/shaders.0007") + ": 1 programs"), std::string::npos)
        << built.output;
    Container package("render shaders", 79);
    package.setPath(dir.file("out/shaders.0007"));
    ASSERT_TRUE(package.load());
    EXPECT_NE(package.find("ps_2_0PS_Flat", false), nullptr);

    dir.write("src/ps_2_0PS_Broken.asm", "ps_2_0\nnonsense\n");
    // The broken source joins the good one from above, and that alone must fail the run. The
    // package looked for without --number is shaders.0050, and none may be left.
    const ToolRun failed = run({"--quiet", dir.file("src"), dir.file("again")});
    EXPECT_EQ(failed.status, 1);
    EXPECT_NE(failed.output.find("ps_2_0PS_Broken.asm"), std::string::npos) << failed.output;
    EXPECT_FALSE(platform::fileExists(dir.file("again/shaders.0050")));
}

} // namespace
} // namespace kv
