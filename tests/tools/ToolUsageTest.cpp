// Every command-line tool as a user first meets it: --help answers with its
// usage and exit status 0 and says what each kind of output is, and a value
// the tool cannot use is named with the reason and exit status 2 before
// anything runs.
#include "platform/process/Process.h"
#include "support/ScopedEnvironment.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv {
namespace {

// Each tool lies in a folder of its own name under KV_TOOLS_DIR, as in kvpack/kvpack. The macro
// has to be defined by the build.
std::string toolPath(const std::string& name)
{
    return std::string(KV_TOOLS_DIR) + "/" + name + "/" + name;
}

// The status starts at -1, which no expectation here accepts, so a run that was never made can't
// pass for a success or a refusal.
struct UsageRun {
    int status = -1;
    std::string output;
};

// Runs the tool as a separate process with its output sent to a file. The folder belongs to this
// run alone, and the text is copied into the result while the folder is still in scope.
UsageRun runTool(const std::string& name, const std::vector<std::string>& arguments)
{
    test::TempDir dir;
    UsageRun run;
    run.status = platform::runProgram(toolPath(name), arguments, dir.file("output.txt"));
    run.output = dir.read("output.txt");
    return run;
}

TEST(ToolUsage, HelpAnswersWithTheUsageAndSuccess)
{
    for (const char* tool : {"kvpack", "kvshader", "kvvars", "kvfont", "kvluadoc", "kvmesh", "kvmodel", "kvanim",
             "kvmaterial", "kvsound", "kvmovie", "kvimage", "kvscene", "kvgrid", "gfxdemo"}) {
        const UsageRun run = runTool(tool, {"--help"});
        EXPECT_EQ(run.status, 0) << tool << "\n" << run.output;
        // rfind with position 0 can match only at the very start, so nothing may be printed before
        // the usage, not even a blank line.
        EXPECT_EQ(run.output.rfind("Usage:", 0), 0u) << tool << "\n" << run.output;
    }
}

TEST(ToolUsage, HelpSaysWhatEachKindMakes)
{
    // Only the kinds listed here are checked, so a new kind of output needs an entry of its own to
    // be covered.
    const struct {
        const char* tool;
        std::vector<std::string> kinds;
    } cases[] = {
        {"kvsound", {"tone", "music", "ambient", "click", "voice"}},
        {"kvmovie", {"flat", "lighthouse"}},
        {"kvscene", {"lightset", "sky", "scene", "poses", "waypoints", "sprite", "effect"}},
        {"kvimage", {"convert", "pointer", "solid", "quadrants", "frames", "gradient", "stars", "item"}},
    };
    for (const auto& c : cases) {
        const UsageRun run = runTool(c.tool, {"--help"});
        for (const std::string& kind : c.kinds) {
            // A usage line and a line of its own that says what it makes.
            EXPECT_NE(run.output.find(std::string(c.tool) + " " + kind + " "), std::string::npos) << kind;
            // The line break and two spaces before the name tie it to the start of a line in the
            // list of kinds. The space after it keeps a kind from matching the beginning of a
            // longer word.
            EXPECT_NE(run.output.find("\n  " + kind + " "), std::string::npos) << c.tool << " " << kind;
        }
    }
    const UsageRun image = runTool("kvimage", {"--help"});
    for (const char* output : {".dds", ".jpg", ".png", ".tga", "A8R8G8B8", "DXT1", "DXT5"})
        EXPECT_NE(image.output.find(output), std::string::npos) << "kvimage --help lists " << output;
}

TEST(ToolUsage, DataToolsNameTheArgumentTheyRefuseAndWhy)
{
    // The message is looked for as a part of the output, so some entries stop before the end of
    // the sentence. Counts of arguments leave out the kind: "ambient x.ogg" is 1 of 2. The limit
    // for <hz> follows from the rate, 44100 / 2 = 22050. The movie of 4096 x 4096 x 100 keeps each
    // value within its own range and is refused for the product alone.
    const struct {
        const char* tool;
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {"kvsound", {"tone", "x.ogg", "abc", "1", "1", "440"},
         "kvsound: tone's <rate> must be a whole number from 8000 to 192000, not [abc]"},
        {"kvsound", {"tone", "x.ogg", "44100", "3", "1", "440"},
         "kvsound: tone's <channels> must be a whole number from 1 to 2, not [3]"},
        {"kvsound", {"tone", "x.ogg", "44100", "1", "1", "30000"},
         "kvsound: tone's <hz> must be a number above 0 and below half the rate (22050), not [30000]"},
        {"kvsound", {"music", "x.ogg", "-5"}, "kvsound: music's <seconds> must be a number above 0 and at most 3600, "
                                              "not [-5]"},
        {"kvsound", {"voice", "x.ogg", "2s"}, "kvsound: voice's <seconds> must be a number above 0"},
        {"kvsound", {"click", "x.ogg", "4"}, "kvsound: click's <variant> must be a whole number from 1 to 3, not [4]"},
        {"kvsound", {"ambient", "x.ogg"}, "kvsound: ambient takes <out.ogg> <seconds> (2 arguments), not 1"},
        {"kvsound", {"hum", "x.ogg", "1"}, "kvsound: unknown kind of sound [hum]: tone, music, ambient, click or voice"},
        {"kvsound", {}, "kvsound: no kind of sound named"},
        {"kvmovie", {"flat", "m.ogv", "0", "48", "10"},
         "kvmovie: <width> must be a multiple of 16 from 16 to 4096 (Theora codes blocks of 16 x 16 pixels), not [0]"},
        {"kvmovie", {"flat", "m.ogv", "64", "50", "10"}, "kvmovie: <height> must be a multiple of 16"},
        {"kvmovie", {"lighthouse", "m.ogv", "64", "48", "-1"},
         "kvmovie: <frames> must be a whole number from 1 to 100000, not [-1]"},
        {"kvmovie", {"flat", "m.ogv", "4096", "4096", "100"}, "kvmovie: <width> x <height> x <frames> must be at most"},
        {"kvmovie", {"flat", "m.ogv", "64", "48"}, "kvmovie: flat takes <out.ogv> <width> <height> <frames> (4 "
                                                   "arguments), not 3"},
        {"kvmovie", {"zoom", "m.ogv", "16", "16", "1"}, "kvmovie: unknown kind of movie [zoom]: flat or lighthouse"},
        {"kvscene", {"map", "a.txt", "a.ms4"}, "kvscene: unknown kind of scene data [map]: lightset, sky, scene, poses, waypoints, posetext, sprite, light, effect or rain"},
        {"kvscene", {"sky", "a.txt"}, "kvscene: sky takes <source.txt> <output> (2 arguments), not 1"},
        {"kvscene", {}, "kvscene: no kind of scene data named"},
        {"kvmodel", {"keeper.model"}, "kvmodel: give an input and an output file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const UsageRun run = runTool(c.tool, c.arguments);
        // Status 2 stands for a command line the tool can't use. Trailing letters count as such,
        // so "2s" is refused and not read as 2.
        EXPECT_EQ(run.status, 2) << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    }
}

TEST(ToolUsage, DemosRefuseValuesTheyCannotUse)
{
    test::ScopedEnvironment environment;
    // Set before any run, because the demo is a child process that takes over this environment.
    // With these drivers SDL needs neither a display nor a sound device, and the object must live
    // until the loop has ended.
    environment.set("SDL_VIDEODRIVER", "offscreen").set("SDL_AUDIODRIVER", "dummy");
    // "0x10" has the shape of a size, but its width 0 lies outside 1..8192. "1234567" is one digit
    // too long, and "3x" starts as a number but does not end as one. The last case gives no option
    // at all and is refused because nothing would ever close the window.
    const struct {
        const char* tool;
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {"gfxdemo", {"--color", "zzz"}, "gfxdemo: --color takes six hexadecimal digits (RRGGBB), not [zzz]"},
        {"gfxdemo", {"--color", "1234567"}, "not [1234567]"},
        {"gfxdemo", {"--frames", "-5"}, "gfxdemo: --frames takes a whole number of at least 1, not [-5]"},
        {"gfxdemo", {"--frames", "3x"}, "not [3x]"},
        {"gfxdemo", {"--size", "0x10"}, "gfxdemo: --size takes WIDTHxHEIGHT, each 1..8192, not [0x10]"},
        {"gfxdemo", {"--frames"}, "gfxdemo: missing value after --frames"},
        {"gfxdemo", {"--colour", "204080"}, "gfxdemo: unknown option --colour"},
        {"gfxdemo", {}, "so it would never be closed: give --frames N"},
    };
    for (const auto& c : cases) {
        const UsageRun run = runTool(c.tool, c.arguments);
        EXPECT_EQ(run.status, 2) << c.message << "\n" << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    }
}

} // namespace
} // namespace kv
