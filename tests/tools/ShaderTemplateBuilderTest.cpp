// Building the package from effect templates: small templates that show each
// way the build refuses, the feature dropping and its report, and the cache.
#include "kvshader/ShaderTemplateBuilder.h"

#include "core/log/Logger.h"
#include "platform/fs/FileSystem.h"
#include "platform/gfx/shader/GfxConstantTable.h"
#include "render/resource/shader/Container.h"
#include "render/resource/shader/ShaderPackageKeys.h"
#include "kvshader/ShaderProfileLimits.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

// The //! line declares the constant the program reads. m4x4 takes four registers starting at c0,
// which is what a float4x4 at c0 covers. A template with no such line is refused, so even the
// smallest one needs it.
constexpr const char* TRIVIAL_VERTEX = "//! float4x4 mWorldViewProjection : c0\n"
                                       "vs_2_0\n"
                                       "dcl_position v0\n"
                                       "m4x4 oPos, v0, c0\n";
constexpr const char* TRIVIAL_PIXEL = "//! float4 vColorMain : c0\n"
                                      "ps_2_0\n"
                                      "mov oC0, c0\n";
// A vertex and a pixel template for each of these effects is enough for a build of the whole
// package to succeed. Taking away a single file leaves some key without a template and fails the
// build.
constexpr const char* EFFECTS[] = {
    "f_20_dynamic", "f_20_water", "f_20_water_normal", "f_vertex_debug", "f_20_hdr", "f_misc_11_ops"};

// A pixel program of `extra` more arithmetic instructions when FANCY is on.
std::string fancyPixel(int32_t extra)
{
    // Two mov instructions stand outside the #if, so the program has extra + 2 arithmetic
    // instructions with FANCY on and 2 with it off. fancyPixel(70) therefore counts 72, which is
    // over the 64 of ps_2_0, and drops to 2 without the feature.
    std::string source = "//@features FANCY\n//! float4 vColorMain : c0\nps_2_0\nmov r0, c0\n#if FANCY\n";
    for (int32_t i = 0; i < extra; ++i) {
        source += "add r0, r0, c0\n";
    }
    return source + "#endif\nmov oC0, r0\n";
}

// googletest makes a new fixture object for each test, so templates, cache, log records and report
// never carry over from one test to another. Within one test they do: later builds see the files
// and the log of earlier ones.
class ShaderTemplateBuild : public testing::Test {
protected:
    void writeTrivialTemplates()
    {
        for (const char* effect : EFFECTS) {
            dir.write(std::string("shaders/") + effect + "_vs.asm", TRIVIAL_VERTEX);
            dir.write(std::string("shaders/") + effect + "_ps.asm", TRIVIAL_PIXEL);
        }
    }

    // With no key named, the build covers the whole package and writes out/shaders.0050; with a
    // key it writes that one program to program.bin. The cache folder is not set here, so a test
    // that wants caching has to set it itself.
    ShaderTemplateOptions options(const std::string& onlyKey = "") const
    {
        ShaderTemplateOptions result;
        result.templateFolder = dir.file("shaders");
        result.outputFile = dir.file(onlyKey.empty() ? "out/shaders.0050" : "program.bin");
        result.onlyKey = onlyKey;
        result.jobs = 4;
        return result;
    }

    // Searches for a part of a message in every record still held, including those of earlier
    // builds in the same test. Clear the log between builds when an old record could satisfy a new
    // expectation.
    bool logged(const std::string& text)
    {
        for (int32_t i = 0; i < log.get().recordCount(); ++i) {
            if (log.get().record(i).text.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    test::TempDir dir;
    ScopedLogger log;
    ShaderTemplateReport report;
};

TEST_F(ShaderTemplateBuild, EveryKeyIsBuiltAndACachedRebuildAssemblesOnlyWhatChanged)
{
    writeTrivialTemplates();
    ShaderTemplateOptions build = options();
    build.cacheFolder = dir.file("cache");
    ASSERT_TRUE(buildShaderTemplates(build, &report));
    // On a first build with a new cache folder, both counts are the full number of keys. Adding or
    // removing a package key changes this number here and in the checks below.
    EXPECT_EQ(report.programs, 15809);
    EXPECT_EQ(report.assembled, 15809);
    Container package("render shaders", 79);
    package.setPath(build.outputFile);
    // Reading the file back through Container checks what was really written, not only what the
    // report claims.
    ASSERT_TRUE(package.load());
    ASSERT_EQ(package.count(), 15809);
    EXPECT_NE(package.find("ps_2_aPS_HDR_blur", false), nullptr);
    EXPECT_NE(dir.read("out/shaders.0050.report").find("15809 programs"), std::string::npos);

    ASSERT_TRUE(buildShaderTemplates(build, &report));
    // programs still counts every key while assembled counts only the work done. It falls from
    // 15809 to 0, so a build sets the report anew and does not add to it.
    EXPECT_EQ(report.assembled, 0) << "nothing changed";
    EXPECT_EQ(report.programs, 15809);

    // Even a comment at the end of a template counts as a change. Just the 43 keys built from this
    // file are assembled again; the other templates still come from the cache.
    dir.write("shaders/f_20_water_ps.asm", std::string(TRIVIAL_PIXEL) + "// changed\n");
    ASSERT_TRUE(buildShaderTemplates(build, &report));
    EXPECT_EQ(report.assembled, 43) << "the water pixel template alone";

    // The previous build has already cached the changed pixel template, so the 270 programs
    // counted next are those of the water vertex template alone. Damage to a cache file costs time
    // but does not fail the build.
    dir.write("cache/f_20_water_vs.cache", "not a package");
    ASSERT_TRUE(buildShaderTemplates(build, &report));
    EXPECT_EQ(report.assembled, 270) << "a damaged cache file is assembled again";
}

TEST_F(ShaderTemplateBuild, AKeyWithoutTemplateFailsTheBuild)
{
    writeTrivialTemplates();
    // Asserted, because if the file had not been there to remove, the failure below would prove
    // nothing about this template.
    ASSERT_TRUE(platform::removeFile(dir.file("shaders/f_vertex_debug_ps.asm")));
    EXPECT_FALSE(buildShaderTemplates(options(), &report));
    EXPECT_TRUE(logged("Shader [ps_2_0ps-vd-vertexdebug]: no template builds it")) << "the one key it built";
    // The folder is new and no earlier build ran in this test, so a file here could come only from
    // the failed build.
    EXPECT_FALSE(platform::fileExists(dir.file("out/shaders.0050")));
}

TEST_F(ShaderTemplateBuild, ATemplateNamingAnUnlistedKeyIsRefused)
{
    writeTrivialTemplates();
    // A //@keys line limits the template to the keys it lists. This one breaks the rule in two
    // ways: it lists glow, which the package lacks, and leaves out bright, which the package
    // needs. Both are logged by the same build, so it does not stop at the first problem.
    dir.write("shaders/f_20_hdr_ps.asm", std::string("//@keys ps_2_aPS_HDR_blur ps_2_aPS_HDR_glow\n") + TRIVIAL_PIXEL);
    EXPECT_FALSE(buildShaderTemplates(options(), &report));
    EXPECT_TRUE(logged("[ps_2_aPS_HDR_glow] is no key of the package"));
    EXPECT_TRUE(logged("Shader [ps_2_aPS_HDR_bright]: no template builds it")) << "a key its list leaves out";
    EXPECT_FALSE(buildShaderTemplates(options("ps_2_0PS_HDR_glow"), &report));
    EXPECT_TRUE(logged("Shader [ps_2_0PS_HDR_glow] is no key of the package"));
}

TEST_F(ShaderTemplateBuild, ASourceWithoutConstantsIsRefused)
{
    // The def instruction gives c0 literal values inside the program. That is no //! declaration,
    // so the source still counts as having no constant.
    dir.write("shaders/f_misc_11_ops_ps.asm", "ps_2_0\ndef c0, 1, 0, 0, 1\nmov oC0, c0\n");
    EXPECT_FALSE(buildShaderTemplates(options("ps_2_0PS_OPS_C"), &report));
    EXPECT_TRUE(logged("declares no constant for it"));
    // A declaration the key's definitions leave out counts as none.
    dir.write("shaders/f_misc_11_ops_ps.asm", "#ifdef PS_OPS_CRGB\n//! float4 vColorMain : c0\n#endif\n"
                                              "ps_2_0\nmov oC0, c0\n");
    // The part of the key after its profile is a definition the source can test. PS_OPS_CRGB is
    // not defined for the key ending in PS_OPS_C, so its declaration falls away; the next key
    // defines it and builds.
    EXPECT_FALSE(buildShaderTemplates(options("ps_2_0PS_OPS_C"), &report));
    ASSERT_TRUE(buildShaderTemplates(options("ps_2_0PS_OPS_CRGB"), &report));
    const std::string program = dir.read("program.bin");
    // The table is read from the bytes of the finished program, so the declaration must have
    // travelled from the template's comment into the output file.
    const auto table = platform::GfxConstantTable::read(
        std::span(reinterpret_cast<const uint8_t*>(program.data()), program.size()), "PS_OPS_CRGB");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->constantCount(), 1);
}

TEST_F(ShaderTemplateBuild, TemplatesShareBodiesOfTheFolderOnly)
{
    // Two effects differing in one definition share a body.
    dir.write("shaders/body.inc", std::string("#if LIT\n//! float4 vColorMain : c0\n#else\n") + TRIVIAL_PIXEL
        + "#endif\n");
    // LIT is defined before the include and reaches into the body, so the #else branch remains,
    // which is the whole trivial pixel program with its own declaration.
    dir.write("shaders/f_misc_11_ops_ps.asm", "#define LIT 0\n#include \"body.inc\"\n");
    ASSERT_TRUE(buildShaderTemplates(options("ps_2_0PS_OPS_C"), &report));

    // Each line becomes an entire template. The path through ../shaders leads back to body.inc,
    // which exists, so that case shows that the form of the path is refused and not just an absent
    // file.
    const struct {
        const char* line;
        const char* what;
    } refused[] = {
        {"#include \"missing.inc\"", "a file the folder lacks"},
        {"#include \"../shaders/body.inc\"", "a path that leaves the folder"},
        {"#include \"/etc/hostname\"", "an absolute path"},
        {"#include <body.inc>", "no quoted name"},
        {"#include \"self.inc\"", "a file that includes itself"},
    };
    dir.write("shaders/self.inc", "#include \"self.inc\"\n");
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        // logged() looks through all records, so each case starts with an empty log and has to
        // produce its own message.
        log.get().clear();
        dir.write("shaders/f_misc_11_ops_ps.asm", std::string(c.line) + "\n");
        EXPECT_FALSE(buildShaderTemplates(options("ps_2_0PS_OPS_C"), &report));
        // A nested failure names the line of the file that holds it.
        EXPECT_TRUE(logged(std::string("can't include [") + c.line + "]") || logged("[self.inc]: can't include"));
    }
}

TEST_F(ShaderTemplateBuild, AKeyOverItsLimitLosesFeaturesAndIsReported)
{
    dir.write("shaders/f_misc_11_ops_ps.asm", fancyPixel(70));
    // The build succeeds although the first attempt is over the limit: FANCY is dropped and the
    // program is assembled again with 2 instructions.
    ASSERT_TRUE(buildShaderTemplates(options("ps_2_0PS_OPS_C"), &report));
    ASSERT_EQ(report.lines.size(), 1u);
    EXPECT_EQ(report.lines[0], "ps_2_0PS_OPS_C: 72 arithmetic instructions of ps_2_0's 64; dropped FANCY")
        << "the count of the first attempt and what was dropped";
    // Counts the written program itself, to show that the reduced version reached the file and
    // that the report line is not the only thing that changed.
    const std::string program = dir.read("program.bin");
    const ShaderProgramUse use
        = countShaderProgram(std::span(reinterpret_cast<const uint8_t*>(program.data()), program.size()));
    EXPECT_EQ(use.arithmetic, 2);

    // The ps_2_a key of an HDR pass is counted against ps_2_a.
    dir.write("shaders/f_20_hdr_ps.asm", fancyPixel(70));
    // The template text still says ps_2_0, but the key's prefix decides the limits, so the same 72
    // instructions pass with FANCY on. The empty report also shows that the line of the previous
    // build is gone.
    ASSERT_TRUE(buildShaderTemplates(options("ps_2_aPS_HDR_blur"), &report));
    EXPECT_TRUE(report.lines.empty());
}

TEST_F(ShaderTemplateBuild, AKeyThatCannotFitFailsTheBuild)
{
    // The source has no //@features line, so there is nothing to drop. One mov, 70 adds and the
    // last mov make 72 instructions, and the build has to fail.
    std::string source = "//! float4 vColorMain : c0\nps_2_0\nmov r0, c0\n";
    for (int32_t i = 0; i < 70; ++i) {
        source += "add r0, r0, c0\n";
    }
    dir.write("shaders/f_misc_11_ops_ps.asm", source + "mov oC0, r0\n");
    EXPECT_FALSE(buildShaderTemplates(options("ps_2_0PS_OPS_C"), &report));
    EXPECT_TRUE(logged("72 arithmetic instructions of ps_2_0's 64"));
    EXPECT_TRUE(logged("over its profile even with every feature"));
}

TEST(ShaderProfileLimits, CountsSlotsRegistersAndTextureLoads)
{
    struct Case {
        const char* key;
        ShaderProgramUse use;
        const char* over;
    };
    // The first three numbers of a use are arithmetic instructions, texture instructions and
    // temporaries. The first row sits exactly on 64, 32 and 12 and passes, so the limits are
    // inclusive; the second is over by one in two of them, and both are listed, joined by a comma.
    // In the vertex row 257 instructions break two limits at once.
    const Case cases[] = {
        {"ps_2_0PS_X", {64, 32, 12, 32, true}, ""},
        {"ps_2_0PS_X", {10, 33, 13, 2, true}, "33 texture instructions of ps_2_0's 32, 13 temporaries of ps_2_0's 12"},
        {"ps_2_aPS_X", {200, 40, 22, 32, true}, ""},
        {"vs_2_0vs-x", {257, 0, 12, 256, true}, "257 instruction slots of vs_2_0's 256, 257 arithmetic instructions "
                                                "of vs_2_0's 256"},
    };
    for (const Case& c : cases) {
        const ShaderProfileLimits* limits = ShaderProfileLimits::forKey(c.key);
        ASSERT_NE(limits, nullptr) << c.key;
        EXPECT_EQ(limits->overLimits(c.use), c.over) << c.key;
    }
    // A key whose profile has no limits gives a null pointer, so a caller must check the result
    // before using it.
    EXPECT_EQ(ShaderProfileLimits::forKey("ps_3_0PS_X"), nullptr);
}

} // namespace
} // namespace kv
