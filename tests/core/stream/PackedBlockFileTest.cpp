#include "core/file/FilePath.h"
#include "core/log/Logger.h"
#include "core/stream/FileStream.h"
#include "core/stream/MemoryStream.h"
#include "core/stream/PackedBlock.h"
#include "support/PackedSamples.h"
#include "support/StreamBytes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace kv {
namespace {

using test::compressible;
using test::contentsOf;
using test::memoryStreamOf;
using test::packed;

constexpr int32_t LEVEL = test::PACK_LEVEL;

TEST(PackedBlockFile, ReadingFromAFileStreamWorksAndDirectFallsBackToReading)
{
    test::TempDir dir;
    const std::string original = compressible(5000);
    ASSERT_TRUE(writePackedFile(dir.file("a/b/save.bin"), memoryStreamOf(original), LEVEL, true));
    const std::string block = dir.read("a/b/save.bin");
    EXPECT_EQ(block, packed(original));

    for (const bool direct : {false, true}) {
        const auto file = FileStream::openRead(dir.file("a/b/save.bin"));
        ASSERT_TRUE(file);
        MemoryStream target;
        EXPECT_EQ(target.readPacked(*file, 0, direct), static_cast<int32_t>(block.size()));
        EXPECT_EQ(contentsOf(target), original);
    }
}

TEST(PackedBlockFile, UnpackFileQuietlyGivesWhatReadPackedGives)
{
    test::TempDir dir;
    const std::string original = compressible(20000);
    dir.write("package", packed(original));
    ScopedLogger log;
    MemoryStream target;
    ASSERT_TRUE(target.unpackFileQuietly(dir.file("package")));
    EXPECT_EQ(contentsOf(target), original);
    EXPECT_EQ(target.tell(), 0);
    EXPECT_EQ(log->recordCount(), 0);
}

// Whatever readPacked would read another way, or refuse with a message, is
// left to it: an empty stream and not a word.
TEST(PackedBlockFile, UnpackFileQuietlyLeavesEverythingElseToReadPacked)
{
    const std::string original = compressible(5000);
    const std::string block = packed(original);
    const std::string payload = block.substr(test::headerBytes(0, 0, 0).size());
    std::string corrupted = block;
    corrupted[corrupted.size() / 2] = static_cast<char>(corrupted[corrupted.size() / 2] ^ 0x5a);
    const auto stored = static_cast<uint32_t>(payload.size());
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"shorter than a header", block.substr(0, 5)},
        {"stored, not packed", packed(original, false)},
        {"raw text", "plain text that has no header at all"},
        {"cut short", block.substr(0, block.size() - 3)},
        {"bytes after the block", block + "tail"},
        {"corrupted payload", corrupted},
        {"claims too much", test::headerBytes(PACKED_ZLIB, stored, stored * 2000) + payload},
        {"claims nothing", test::headerBytes(PACKED_ZLIB, stored, 0) + payload},
    };
    test::TempDir dir;
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.what);
        dir.write("package", entry.bytes);
        ScopedLogger log;
        MemoryStream target = memoryStreamOf("left over");
        EXPECT_FALSE(target.unpackFileQuietly(dir.file("package")));
        EXPECT_EQ(target.size(), 0);
        EXPECT_EQ(log->recordCount(), 0);
    }
    ScopedLogger log;
    MemoryStream target;
    EXPECT_FALSE(target.unpackFileQuietly(dir.file("missing")));
    EXPECT_EQ(log->recordCount(), 0);
}

TEST(PackedBlockFile, SaveStreamToPathJoinsTheFilePath)
{
    test::TempDir dir;
    const FilePath path(dir.path() + "/shots\\day1/image.bin");
    ASSERT_TRUE(saveStreamToPath(memoryStreamOf("raw image"), path, LEVEL, false));
    EXPECT_EQ(dir.read("shots/day1/image.bin"), "raw image");
}

TEST(PackedBlockFile, WritePackedFileFailsQuietlyWhenTheFileCannotBeMade)
{
    test::TempDir dir;
    dir.write("plain", "a file, not a folder");
    ScopedLogger log;
    EXPECT_FALSE(writePackedFile(dir.file("plain/inner.bin"), memoryStreamOf("x"), LEVEL, true));
}

TEST(PackedBlockFile, WritePackedFileReportsAFullDevice)
{
    if (!FileStream::create("/dev/full"))
        GTEST_SKIP() << "no /dev/full here";
    ScopedLogger log;
    EXPECT_FALSE(writePackedFile("/dev/full", memoryStreamOf(compressible(1000)), LEVEL, true));
    EXPECT_EQ(log->lastText().rfind("Can't write packed block (0 of 9 bytes written)", 0), 0u) << log->lastText();
}

} // namespace
} // namespace kv
