// The mesh chunk writer: its text form, its mistakes named by line, and the
// kvmesh command writing chunks the engine's reader takes back.
#include "core/log/Logger.h"
#include "core/stream/MemoryStream.h"
#include "kvmesh/MeshSource.h"
#include "support/StreamBytes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace kv {
namespace {

TEST(MeshSource, VerticesSetTheComponentsTheyName)
{
    // The two vertices name different components, so each shows that the writer fills what is
    // named and leaves the rest alone.
    const MeshSourceResult result = parseMeshSource("# two vertices\n"
                                                    "format 3\n"
                                                    "vertex position 1 2 3 color FF102030 texcoord0 0.5 -0.25\n"
                                                    "\n"
                                                    "vertex indices 01020304 weights 0.5 0.5 0 0\n");
    ASSERT_NE(result.stream, nullptr) << result.error;
    const KvMeshStream& stream = *result.stream;
    EXPECT_EQ(stream.formatId(), 3);
    ASSERT_EQ(stream.count(), 2);
    EXPECT_TRUE(stream.equal(0, VERTEX_POSITION, Vector3 {1.0f, 2.0f, 3.0f}));
    // The eight digits are read as one hexadecimal number, with the leading FF in the highest
    // byte.
    EXPECT_TRUE(stream.equal(0, VERTEX_COLOR, 0xFF102030u));
    EXPECT_TRUE(stream.equal(0, VERTEX_TEXCOORD0, VertexUV {0.5f, -0.25f}));
    // The second vertex names no position, so it must read back as zero and not repeat the first
    // vertex's.
    EXPECT_TRUE(stream.equal(1, VERTEX_POSITION, Vector3 {}));
    EXPECT_TRUE(stream.equal(1, VERTEX_BLENDINDICES, 0x01020304u));
    EXPECT_TRUE(stream.equal(1, VERTEX_BLENDWEIGHTS, VertexWeights {0.5f, 0.5f, 0.0f, 0.0f}));
}

TEST(MeshSource, MistakesAreNamedByTheirLine)
{
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"", "no format line"},
        {"vertex position 0 0 0\n", "line 1: a vertex before the format line"},
        {"format 49\n", "line 1: format takes a format id from 0 to 48, not [49]"},
        {"format two\n", "line 1: format takes a format id from 0 to 48, not [two]"},
        {"format 0\nformat 1\n", "line 2: a second format line"},
        {"format 0\n\nvertex normal 0 0 1\n", "line 3: format 0 (D) has no normal"},
        {"format 0\nvertex position 1 2\n", "line 2: position takes 3 numbers"},
        {"format 0\nvertex position 1 2 x\n", "line 2: position takes 3 numbers"},
        {"format 2\nvertex color 123\n", "line 2: color takes eight hexadecimal digits"},
        {"format 2\nvertex colour FF000000\n", "line 2: unknown component [colour]"},
        {"format 2\nvertices\n", "line 2: unknown line [vertices]"},
    };
    for (const auto& c : cases) {
        const MeshSourceResult result = parseMeshSource(c.text);
        // A mistake yields no stream at all, not one with the vertices read so far.
        EXPECT_EQ(result.stream, nullptr) << c.text;
        EXPECT_EQ(result.error, c.error) << c.text;
    }
}

TEST(KvmeshTool, WritesAChunkTheEngineReadsBack)
{
    test::TempDir dir;
    // The last line names no component but still makes a vertex, which the chunk size below
    // counts.
    dir.write("shape.mesh", "format 9\nvertex position 0 1 0 normal 0 0 -1 weights 1 0 0 0\nvertex\n");
    // Well-formed text, but format 9 has no color, so the error comes from checking the component
    // against the format.
    dir.write("bad.mesh", "format 9\nvertex color FFFFFFFF\n");
    // Every run replaces err.txt, so a message has to be checked before the next command runs.
    const auto run = [&dir](const std::string& arguments) {
        const std::string command = "cd '" + dir.path() + "' && '" KVMESH_PATH "' " + arguments + " 2>err.txt";
        return (std::system(command.c_str()) >> 8) & 0xFF;
    };
    ASSERT_EQ(run("shape.mesh shape.kvms"), 0) << dir.read("err.txt");
    MemoryStream chunk = test::memoryStreamOf(dir.read("shape.kvms"));
    std::unique_ptr<KvMeshStream> stream;
    // The result is the number of bytes read: 12 and then 64 for each of the two vertices, 140 in
    // all. A change to the vertex size of format 9 or to the lines of shape.mesh changes this sum.
    EXPECT_EQ(KvMeshStream::readNewChunk(chunk, stream), 12 + 2 * 64);
    ASSERT_NE(stream, nullptr);
    EXPECT_TRUE(stream->equal(0, VERTEX_BLENDWEIGHTS, VertexWeights {1.0f, 0.0f, 0.0f, 0.0f}));

    EXPECT_EQ(run("bad.mesh bad.kvms"), 1);
    EXPECT_NE(dir.read("err.txt").find("bad.mesh: line 2: format 9 (D+Bump+Weights) has no color"), std::string::npos);
    // A missing file counts as failed input with 1, while the missing output name in the next run
    // is wrong usage with 2.
    EXPECT_EQ(run("missing.mesh out.kvms"), 1);
    EXPECT_EQ(run("shape.mesh"), 2);
    EXPECT_NE(dir.read("err.txt").find("Usage:"), std::string::npos);
}

} // namespace
} // namespace kv
