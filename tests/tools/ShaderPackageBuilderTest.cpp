// Building the shader package from assembly sources, as the shader tool does.
#include "kvshader/ShaderPackageBuilder.h"

#include "core/log/Logger.h"
#include "platform/gfx/shader/GfxConstantTable.h"
#include "render/resource/shader/Container.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

// Writes small assembly files into a temporary folder, builds a package from them with
// buildShaderPackage and looks at the report, the log and the file that comes out. The first test
// also loads the package with Container, to see that each program can be found by name with its
// constants. The others cover how the package is named and when a build is refused. The fixture
// hands each test the same options and an empty source folder path, so a test decides by the files
// it writes what the builder meets.
constexpr const char* VERTEX_SOURCE = "//! float4x4 mWorldViewProjection : c0\n"
                                      "vs_2_0\n"
                                      "dcl_position v0\n"
                                      "m4x4 oPos, v0, c0\n";
constexpr const char* PIXEL_SOURCE = "//! float4 vColorMain : c0\n"
                                     "ps_2_0\n"
                                     "mov oC0, c0\n";

class ShaderPackageBuild : public testing::Test {
protected:
    // Only the two folders are set; the number and the compression keep their defaults, and the
    // default number gives shaders.0050.
    ShaderPackageOptions options() const
    {
        ShaderPackageOptions result;
        result.sourceFolder = dir.file("src");
        result.outputFolder = dir.file("out");
        return result;
    }

    test::TempDir dir;
    ScopedLogger log;
    ShaderPackageReport report;
};

TEST_F(ShaderPackageBuild, StoresEachProgramUnderItsFileName)
{
    // The file name without .asm becomes the program's name. The vertex shader is written first,
    // yet the pixel shader is entry 0, and the text file is not counted.
    dir.write("src/vs_2_0VS_Basic.asm", VERTEX_SOURCE);
    dir.write("src/ps_2_0PS_Basic.asm", PIXEL_SOURCE);
    dir.write("src/readme.txt", "not a shader");
    ASSERT_TRUE(buildShaderPackage(options(), &report)) << log->lastText();
    EXPECT_EQ(report.path, dir.file("out/shaders.0050"));
    EXPECT_EQ(report.programs, 2);

    Container package("render shaders", 79);
    package.setPath(report.path);
    ASSERT_TRUE(package.load());
    ASSERT_EQ(package.count(), 2);
    EXPECT_EQ(package.entry(0).name, "ps_2_0PS_Basic");
    MemoryStream* vertex = package.find("vs_2_0VS_Basic", true);
    ASSERT_NE(vertex, nullptr);
    const auto table = platform::GfxConstantTable::read(
        std::span<const uint8_t>(vertex->data(), static_cast<size_t>(vertex->size())), "vs_2_0VS_Basic");
    ASSERT_NE(table, nullptr);
    // The name comes from the //! line at the top of the source, so that declaration has to reach
    // the compiled program.
    EXPECT_EQ(table->desc(table->constant({}, 0))->name, "mWorldViewProjection");
}

TEST_F(ShaderPackageBuild, NumberAndOutputFileNameThePackage)
{
    dir.write("src/ps_2_0PS_Basic.asm", PIXEL_SOURCE);
    ShaderPackageOptions numbered = options();
    numbered.number = 7;
    numbered.compress = false;
    ASSERT_TRUE(buildShaderPackage(numbered, &report));
    EXPECT_EQ(report.path, dir.file("out/shaders.0007"));
    EXPECT_FALSE(dir.read("out/shaders.0007").empty());

    ShaderPackageOptions named = options();
    // An output file given by name takes the place of the output folder and the number. The folder
    // elsewhere doesn't exist yet, so the builder has to create it.
    named.outputFile = dir.file("elsewhere/pack.bin");
    ASSERT_TRUE(buildShaderPackage(named, &report));
    EXPECT_EQ(report.path, dir.file("elsewhere/pack.bin"));
    EXPECT_EQ(shaderPackageFileName(50), "shaders.0050");
}

TEST_F(ShaderPackageBuild, EveryFailingSourceIsReportedAndNothingIsWritten)
{
    dir.write("src/ps_2_0PS_Broken.asm", "ps_2_0\nfrobnicate r0\n");
    dir.write("src/ps_2_0PS_Good.asm", PIXEL_SOURCE);
    // A valid pixel shader under a vertex shader's file name: the profile in the name and the one
    // in the source must agree.
    dir.write("src/vs_2_0VS_Wrong.asm", PIXEL_SOURCE);
    dir.write("src/vs_2_0VS_BadDeclaration.asm", std::string("//! float9 x : c0\n") + VERTEX_SOURCE);
    EXPECT_FALSE(buildShaderPackage(options(), &report));
    // One bad source stops the whole package, so the good program is not written alone.
    EXPECT_TRUE(dir.read("out/shaders.0050").empty());
    // The log's last text would show only one of the three failures, so all records are joined
    // before the search.
    std::string all;
    for (int32_t i = 0; i < log->recordCount(); ++i) {
        all += log->record(i).text + "\n";
    }
    EXPECT_NE(all.find("ps_2_0PS_Broken.asm:"), std::string::npos) << all;
    EXPECT_NE(all.find("vs_2_0VS_Wrong.asm"), std::string::npos) << all;
    EXPECT_NE(all.find("vs_2_0VS_BadDeclaration.asm: line 1"), std::string::npos) << all;
    EXPECT_EQ(all.find("PS_Good"), std::string::npos) << all;
}

TEST_F(ShaderPackageBuild, FoldersThatCannotServeAreRefused)
{
    // No source has been written yet, so the source folder itself is missing. Each later step
    // removes the cause before it and brings the next one to light.
    EXPECT_FALSE(buildShaderPackage(options(), &report));
    EXPECT_NE(log->lastText().find("does not exist"), std::string::npos);

    dir.write("src/notes.txt", "no shaders here");
    EXPECT_FALSE(buildShaderPackage(options(), &report));
    EXPECT_NE(log->lastText().find("no .asm file"), std::string::npos);

    dir.write("src/ps_2_0PS_Basic.asm", PIXEL_SOURCE);
    // A plain file stands where the folder should be. The source is valid by now, so only the
    // writing can fail.
    dir.write("blocker", "a file where the output folder should be");
    ShaderPackageOptions blocked = options();
    blocked.outputFolder = dir.file("blocker");
    EXPECT_FALSE(buildShaderPackage(blocked, &report));
    EXPECT_NE(log->lastText().find("Can't write data to file"), std::string::npos) << log->lastText();
}

} // namespace
} // namespace kv
