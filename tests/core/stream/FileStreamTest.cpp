/*
 * Checks streams over real files in a temporary folder: which mode allows what, how the position
 * moves, and what a failed open gives. openRead and create hand back an owning pointer that is
 * empty on failure, so each test asserts it before use. Written bytes are compared on disk only
 * after the writer is reset, since that is what flushes and closes the file.
 */
#include "core/stream/FileStream.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace kv {
namespace {

TEST(FileStream, OpenedForReadingCannotBeWritten)
{
    test::TempDir dir;
    dir.write("data.txt", "original");
    const auto stream = FileStream::openRead(dir.file("data.txt"));
    ASSERT_TRUE(stream);
    EXPECT_FALSE(stream->writeMode());
    // A write on a reading stream answers 0 bytes, not a negative code, and does not move the
    // position.
    EXPECT_EQ(stream->write("changed", 7), 0);
    EXPECT_EQ(stream->tell(), 0);
    EXPECT_EQ(dir.read("data.txt"), "original");
}

TEST(FileStream, ReadAnswersShortCountsAndZeroAtTheEnd)
{
    test::TempDir dir;
    dir.write("data.txt", "abc");
    const auto stream = FileStream::openRead(dir.file("data.txt"));
    ASSERT_TRUE(stream);
    char buffer[10] = {};
    EXPECT_EQ(stream->read(buffer, 10), 3);
    EXPECT_EQ(std::string(buffer, 3), "abc");
    // The end of the file is 0 and not an error, and asking again gives the same answer.
    EXPECT_EQ(stream->read(buffer, 10), 0);
    EXPECT_EQ(stream->read(buffer, 10), 0);
}

// A file takes room as it is written: reserving changes neither the bytes nor
// the position, as on a memory stream, so a writer may reserve on any stream.
TEST(FileStream, ReserveLeavesTheFileAndThePositionAlone)
{
    test::TempDir dir;
    auto stream = FileStream::create(dir.file("data.bin"));
    ASSERT_TRUE(stream);
    EXPECT_EQ(stream->write("ab", 2), 2);
    EXPECT_TRUE(stream->reserve(10000));
    EXPECT_TRUE(stream->reserve(0));
    EXPECT_EQ(stream->tell(), 2);
    EXPECT_EQ(stream->write("cd", 2), 2);
    EXPECT_FALSE(stream->reserve(-1)) << "no room can be made for a negative count";
    // The file must be closed before it is read. It then holds just the four written bytes, with
    // no trace of the 10000 reserved.
    stream.reset();
    EXPECT_EQ(dir.read("data.bin"), "abcd");

    const auto reader = FileStream::openRead(dir.file("data.bin"));
    ASSERT_TRUE(reader);
    EXPECT_FALSE(reader->reserve(4)) << "a stream open for reading has no room to make";
}

TEST(FileStream, DeletingAWriterFlushesAndClosesIt)
{
    test::TempDir dir;
    auto stream = FileStream::create(dir.file("out.bin"));
    ASSERT_TRUE(stream);
    EXPECT_TRUE(stream->writeMode());
    EXPECT_EQ(stream->write("saved game", 10), 10);
    EXPECT_EQ(stream->size(), 10);
    stream.reset();
    EXPECT_EQ(dir.read("out.bin"), "saved game");
}

TEST(FileStream, SeeksAndPositionedReadsWorkOnFiles)
{
    test::TempDir dir;
    std::string bytes(100, 'x');
    bytes[96] = 'E';
    bytes[10] = 'T';
    dir.write("data.bin", bytes);
    const auto stream = FileStream::openRead(dir.file("data.bin"));
    ASSERT_TRUE(stream);
    // An offset from STREAM_END counts backwards: 4 in a file of 100 bytes gives position 96.
    EXPECT_EQ(stream->seek(4, STREAM_END), 0);
    EXPECT_EQ(stream->tell(), 96);
    char byte = 0;
    // readAt fetches byte 10 without moving the position, so the next plain read still finds the E
    // at 96.
    EXPECT_EQ(stream->readAt(10, &byte, 1), 1);
    EXPECT_EQ(byte, 'T');
    EXPECT_EQ(stream->read(&byte, 1), 1);
    EXPECT_EQ(byte, 'E');
    // This call also answers 0 but moves nothing: the position stays at 97, where the last read
    // left it.
    EXPECT_EQ(stream->seek(1, 3), 0);
    EXPECT_EQ(stream->tell(), 97);
}

TEST(FileStream, MissingFilesAndFoldersGiveNoStream)
{
    test::TempDir dir;
    EXPECT_FALSE(FileStream::openRead(dir.file("missing.bin")));
    // create does not make missing parent folders; it gives no stream instead.
    EXPECT_FALSE(FileStream::create(dir.file("no/such/folder/file.bin")));
    EXPECT_FALSE(FileStream::openRead(dir.path())) << "a folder is not a file";
}

} // namespace
} // namespace kv
