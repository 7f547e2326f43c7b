// The material writer: its text form, its mistakes named by line, and the
// kvmaterial command writing materials the engine's reader takes back.
#include "core/log/Logger.h"
#include "core/stream/MemoryStream.h"
#include "kvmaterial/MaterialSource.h"
#include "support/StreamBytes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace kv {
namespace {

TEST(MaterialSource, FieldsNotNamedKeepTheirDefaults)
{
    // The comment and the blank line set nothing, and the fields may come in any number. What the
    // text leaves out must keep the defaults checked below.
    const MaterialSourceResult result = parseMaterialSource("# a lit rock\ntype 34\n\ndiffuse Rock#h8x15\n"
                                                            "specularColour 0.25 0.5 1\nalphaTest 1\n");
    ASSERT_NE(result.info, nullptr) << result.error;
    const MaterialBlock& block = result.info->block;
    EXPECT_EQ(block.type, 34);
    EXPECT_EQ(block.specularColour[1], 0.5f);
    EXPECT_EQ(block.alphaTest, 1);
    EXPECT_EQ(block.opacity, 1.0f);
    EXPECT_EQ(block.drawKind, 1);
    EXPECT_EQ(block.unused96, 1);
    // The name is put in lower case. A # inside a word belongs to the name, while one at the start
    // of a line opens a comment.
    EXPECT_EQ(result.info->sources[MATERIAL_SOURCE_DIFFUSE].name(), "rock#h8x15");
    EXPECT_FALSE(result.info->sources[MATERIAL_SOURCE_TERRAIN].present());
}

TEST(MaterialSource, MistakesAreNamedByLine)
{
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"type three", "line 1: expected an integer"},
        {"\ngloss", "line 2: expected 1 numbers"},
        {"alphaTest 300", "line 1: out of range"},
        {"diffuse a 2", "line 1: texture kind must be 0 or 1"},
        {"colour 1 2 3", "line 1: unknown field [colour]"},
        {"specularColour 1 2", "line 1: expected 3 numbers"},
        {"opacity 1,5", "line 1: not a number [1,5]"},
    };
    for (const auto& c : cases) {
        const MaterialSourceResult result = parseMaterialSource(c.text);
        EXPECT_EQ(result.info, nullptr) << c.text;
        EXPECT_EQ(result.error, c.error) << c.text;
    }
}

TEST(MaterialSource, TheCommandWritesWhatTheEngineReads)
{
    ScopedLogger log;
    test::TempDir dir;
    dir.write("rock.material", "type 34\ndiffuse rock\nlightmap rock_light\n");
    dir.write("bad.material", "type 34\nshine 3\n");
    // Runs the command inside the folder and takes the exit code from the second byte of the wait
    // status, so 256 gives 1. Each run overwrites err.txt, so its text must be read before the
    // next run.
    const auto run = [&dir](const std::string& arguments) {
        const std::string command = "cd '" + dir.path() + "' && '" KVMATERIAL_PATH "' " + arguments + " 2>err.txt";
        return (std::system(command.c_str()) >> 8) & 0xFF;
    };
    ASSERT_EQ(run("rock.material rock.kvmat"), 0) << dir.read("err.txt");
    const std::string bytes = dir.read("rock.kvmat");
    MemoryStream in = test::memoryStreamOf(bytes);
    MaterialInfo info;
    // The reader returns how many bytes it took. Equality with the file's size shows that the
    // command wrote nothing the engine would leave unread.
    EXPECT_EQ(info.read(in), static_cast<int32_t>(bytes.size()));
    EXPECT_EQ(info.block.type, 34);
    EXPECT_EQ(info.sources[MATERIAL_SOURCE_LIGHTMAP].name(), "rock_light");

    EXPECT_EQ(run("bad.material bad.kvmat"), 1);
    EXPECT_NE(dir.read("err.txt").find("bad.material: line 2: unknown field [shine]"), std::string::npos);
    // A missing input gives 1, the same as a bad one. Only wrong usage, as in the next run, gives
    // 2.
    EXPECT_EQ(run("missing.material out.kvmat"), 1);
    EXPECT_EQ(run("rock.material"), 2);
    EXPECT_NE(dir.read("err.txt").find("Usage:"), std::string::npos);
}

} // namespace
} // namespace kv
