/*
 * Exercises file-backed streams against real files in a temporary folder that each test makes for
 * itself. A stream comes from one of the FileStream factories and is tested for presence before
 * use, because a failed open gives no stream. Tests that check written bytes reset the stream
 * first, then read the file back through the folder helper.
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
    EXPECT_EQ(stream->read(buffer, 10), 0);
    EXPECT_EQ(stream->read(buffer, 10), 0);
}

TEST(FileStream, ReserveOverwritesTheStartWithZeros)
{
    struct Case {
        std::string before;
        int32_t n;
        std::string after;
    };
    const Case cases[] = {
        {"abcdef", 3, std::string(3, '\0') + "def"},
        {"", 10000, std::string(10000, '\0')}, // more than one 4,096-byte piece
        {"xyz", 0, "xyz"},
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        dir.write("data.bin", c.before);
        auto stream = FileStream::open(dir.file("data.bin"), platform::FileAccess::READ_WRITE,
                                       platform::FileCreation::OPEN_EXISTING);
        ASSERT_TRUE(stream);
        // Starting at position 2 shows that reserve works from the start of the file: "abcdef"
        // with 3 becomes three zeros and "def", and the position ends at 3, not at 5.
        EXPECT_GE(stream->setPosition(2), 0);
        EXPECT_TRUE(stream->reserve(c.n));
        EXPECT_EQ(stream->tell(), c.n);
        stream.reset();
        EXPECT_EQ(dir.read("data.bin"), c.after) << "reserve " << c.n;
    }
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
    // With STREAM_END the offset counts backwards from the end: 100 - 4 = 96, where the 'E' lies.
    EXPECT_EQ(stream->seek(4, STREAM_END), 0);
    EXPECT_EQ(stream->tell(), 96);
    char byte = 0;
    // The answer is 96, the position held before the call, not a byte count. That position is
    // restored, so the next plain read finds 'E'.
    EXPECT_EQ(stream->readAt(10, &byte, 1), 96);
    EXPECT_EQ(byte, 'T');
    EXPECT_EQ(stream->read(&byte, 1), 1);
    EXPECT_EQ(byte, 'E');
    // An unknown origin of 3 also answers 0, so the result alone does not tell whether the seek
    // moved; tell() still gives 97.
    EXPECT_EQ(stream->seek(1, 3), 0);
    EXPECT_EQ(stream->tell(), 97);
}

TEST(FileStream, MissingFilesAndFoldersGiveNoStream)
{
    test::TempDir dir;
    EXPECT_FALSE(FileStream::openRead(dir.file("missing.bin")));
    EXPECT_FALSE(FileStream::create(dir.file("no/such/folder/file.bin")));
    EXPECT_FALSE(FileStream::openRead(dir.path())) << "a folder is not a file";
}

} // namespace
} // namespace kv
