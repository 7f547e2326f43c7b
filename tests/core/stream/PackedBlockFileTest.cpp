/*
 * Checks packed blocks on their way through real files in a temporary folder: written by
 * writePackedFile or saveStreamToPath, then compared with the bytes on disk or read back through a
 * FileStream. Two further cases make the write fail, once because the file cannot be created and
 * once because the device takes no data.
 */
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

    // A direct read from a memory stream consumes just the 9 header bytes, but a file has no
    // buffer in memory to unpack from. Both modes therefore return the whole block size here.
    for (const bool direct : {false, true}) {
        const auto file = FileStream::openRead(dir.file("a/b/save.bin"));
        ASSERT_TRUE(file);
        MemoryStream target;
        EXPECT_EQ(target.readPacked(*file, 0, direct), static_cast<int32_t>(block.size()));
        EXPECT_EQ(contentsOf(target), original);
    }
}

TEST(PackedBlockFile, SaveStreamToPathJoinsTheFilePath)
{
    test::TempDir dir;
    // The path mixes both kinds of separator, and the file must still land in shots/day1.
    const FilePath path(dir.path() + "/shots\\day1/image.bin");
    ASSERT_TRUE(saveStreamToPath(memoryStreamOf("raw image"), path, LEVEL, false));
    EXPECT_EQ(dir.read("shots/day1/image.bin"), "raw image");
}

TEST(PackedBlockFile, WritePackedFileFailsQuietlyWhenTheFileCannotBeMade)
{
    test::TempDir dir;
    // A plain file stands where the path needs a folder, so nothing can be created below it.
    dir.write("plain", "a file, not a folder");
    ScopedLogger log;
    EXPECT_FALSE(writePackedFile(dir.file("plain/inner.bin"), memoryStreamOf("x"), LEVEL, true));
}

TEST(PackedBlockFile, WritePackedFileReportsAFullDevice)
{
    // On Linux this device opens normally and then fails writes as if the disk were full. Where it
    // cannot be opened the case is skipped.
    if (!FileStream::create("/dev/full"))
        GTEST_SKIP() << "no /dev/full here";
    ScopedLogger log;
    EXPECT_FALSE(writePackedFile("/dev/full", memoryStreamOf(compressible(1000)), LEVEL, true));
    // The header goes out first, so the failure is counted against its 9 bytes and not against the
    // payload.
    EXPECT_EQ(log->lastText().rfind("Can't write packed block (0 of 9 bytes written)", 0), 0u) << log->lastText();
}

} // namespace
} // namespace kv
