/*
 * Checks how text is cut into lines and how it gets there from a stream or a file. splitTextLines
 * is tested alone on a table, then serves as the yardstick for readTextBlock, which reads up to a
 * zero byte, the end or a size limit. Real files in a temporary folder cover the normal paths, and
 * a fake stream covers failures. Results are written into a TextLines that callers reuse, so
 * several tests fill it beforehand to see old lines vanish.
 */
#include "core/stream/DataStream.h"
#include "core/stream/FileStream.h"
#include "core/util/TextLines.h"
#include "platform/fs/FileSystem.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv {
namespace {

using Lines = std::vector<std::string>;

TEST(SplitTextLines, TableOfCases)
{
    struct Case {
        std::string text;
        Lines trimmed;
        Lines raw;
        const char* what;
    };
    // A break is one CR or LF with its alternating partners, so in the first row CR LF CR ends
    // "a", the LF left over ends an empty line, and "b" follows. Raw mode gives {"a", "", "b"};
    // trimmed mode drops the empty line. Two equal characters in a row are two breaks.
    const Case cases[] = {
        {"a\r\n\r\nb", {"a", "b"}, {"a", "", "b"}, "CR LF CR is one break; the LF left ends an empty line"},
        {"no break at all", {"no break at all"}, {"no break at all"}, "one line"},
        {"a\n", {"a"}, {"a"}, "a final LF starts no line"},
        {"a\r\n", {"a"}, {"a"}, "a final CR LF starts no line"},
        {"a\n\r b ", {"a", "b"}, {"a", " b "}, "LF CR is one break; raw lines keep their spaces"},
        {"a\r\n\rb", {"a", "b"}, {"a", "b"}, "CR LF CR is one break"},
        {"a\n\nb", {"a", "b"}, {"a", "", "b"}, "LF LF is two breaks"},
        {"a\r\rb", {"a", "b"}, {"a", "", "b"}, "CR CR is two breaks"},
        {"  x  \n   \n\ty", {"x", "\ty"}, {"  x  ", "   ", "\ty"}, "blank lines drop; only spaces are trimmed"},
        {"\n", {}, {""}, "a lone break is one empty line"},
        {"", {}, {""}, "the empty text is one empty line"},
    };
    for (const Case& c : cases) {
        TextLines out;
        // The old line must be gone after the split, which shows that the result replaces the
        // content and isn't appended to it.
        out.lines = {"stale"};
        splitTextLines(out, c.text, false);
        EXPECT_EQ(out.lines, c.trimmed) << "trimmed: " << c.what;
        splitTextLines(out, c.text, true);
        EXPECT_EQ(out.lines, c.raw) << "raw: " << c.what;
        EXPECT_EQ(out.count(), static_cast<int32_t>(c.raw.size()));
    }
}

class TextFileTest : public ::testing::Test {
protected:
    std::unique_ptr<FileStream> streamOver(const std::string& bytes)
    {
        dir_.write("data.txt", bytes);
        auto stream = openFileStream(dir_.file("data.txt"));
        // ASSERT_NE can't be used here, because it needs a function that returns void.
        EXPECT_NE(stream, nullptr);
        return stream;
    }

    test::TempDir dir_;
};

TEST_F(TextFileTest, ReadTextBlockReadsOneZeroTerminatedBlockPerCall)
{
    // The length 12 keeps the text beyond the NUL. The first block is "x=1" and its zero, 4 bytes;
    // the second is the other 8, ended by the end of the file and not by a zero.
    const auto stream = streamOver(std::string("x=1\0y=2\r\nz=3", 12));
    TextLines out;
    EXPECT_EQ(readTextBlock(*stream, out), 4);
    EXPECT_EQ(out.lines, Lines({"x=1"}));
    EXPECT_EQ(stream->tell(), 4);

    EXPECT_EQ(readTextBlock(*stream, out), 8);
    EXPECT_EQ(out.lines, Lines({"y=2", "z=3"}));
    EXPECT_EQ(stream->tell(), 12);

    EXPECT_EQ(readTextBlock(*stream, out), 0);
    EXPECT_TRUE(out.lines.empty());
}

TEST_F(TextFileTest, ReadTextBlockOfAnEmptyBlockGivesNoLines)
{
    const auto stream = streamOver(std::string("\0\0a", 3));
    TextLines out;
    // The zero that ends the empty block is consumed, so the position moves by 1 and the second
    // zero is left for the next call.
    EXPECT_EQ(readTextBlock(*stream, out), 1);
    EXPECT_TRUE(out.lines.empty());
    EXPECT_EQ(stream->tell(), 1);
}

TEST_F(TextFileTest, ReadTextBlockStopsAtOneMebibyte)
{
    std::string text;
    // Three times the limit leaves plenty of text unread, so it is the limit that ends the block
    // and not the end of the file.
    for (int i = 0; text.size() < 3u * 1024 * 1024; ++i)
        text += "line " + std::to_string(i) + "\r\n";
    const auto stream = streamOver(text);
    EXPECT_GE(stream->setPosition(0), 0);
    TextLines out;
    EXPECT_EQ(readTextBlock(*stream, out), READ_TEXT_BLOCK_LIMIT);
    EXPECT_EQ(stream->tell(), READ_TEXT_BLOCK_LIMIT);
    TextLines expected;
    // The limit may fall inside a line, so the expected lines come from splitting the same prefix
    // and the last one may be a partial line.
    splitTextLines(expected, std::string_view(text).substr(0, READ_TEXT_BLOCK_LIMIT), false);
    EXPECT_EQ(out.lines, expected.lines);
    EXPECT_EQ(out.lines.front(), "line 0");
}

// A stream whose position or reads fail, as a broken device would.
class FixedAnswerStream final : public DataStream {
public:
    FixedAnswerStream(int32_t position, int32_t readResult) : position_(position), readResult_(readResult) {}
    bool reserve(int32_t) override { return false; }
    int32_t write(const void*, int32_t) override { return -1; }
    // The buffer is left untouched; just the reported count matters to these cases.
    int32_t read(void*, int32_t) override { return readResult_; }
    int32_t tell() override { return position_; }
    int32_t setPosition(int32_t) override { return -1; }
    // The fixed size puts position 100 exactly at the end and 150 beyond it.
    int32_t size() override { return 100; }

private:
    int32_t position_;
    int32_t readResult_;
};

TEST(ReadTextBlock, AFailingStreamGivesItsErrorAndNoLines)
{
    struct Case {
        int32_t position;
        int32_t readResult;
        int32_t expected;
        const char* what;
    };
    // A negative position comes back as the result itself. For the lowest int32 value, size minus
    // position would be 100 + 2147483648, more than an int32 holds, so the sign has to be tested
    // before the subtraction.
    const Case cases[] = {
        {0, -1, -1, "the read fails"},
        {-1, 10, -1, "the position is unknown"},
        {-2147483647 - 1, 10, -2147483647 - 1, "a hostile position does not overflow"},
        {100, 10, 0, "at the end nothing is read"},
        {150, 10, 0, "beyond the end nothing is read"},
    };
    for (const Case& c : cases) {
        FixedAnswerStream stream(c.position, c.readResult);
        TextLines out;
        out.lines = {"stale"};
        EXPECT_EQ(readTextBlock(stream, out), c.expected) << c.what;
        EXPECT_TRUE(out.lines.empty()) << c.what;
    }
}

TEST_F(TextFileTest, ReadFileToStringReadsEveryByte)
{
    const std::string bytes("head\0tail\r\n", 11);
    dir_.write("whole.bin", bytes);
    EXPECT_EQ(readFileToString(dir_.file("whole.bin")), bytes);
    // A missing file reads as an empty string; openFileStream tells the cases apart, since it
    // gives a null pointer.
    EXPECT_EQ(readFileToString(dir_.file("missing.txt")), "");
    EXPECT_EQ(openFileStream(dir_.file("missing.txt")), nullptr);
    EXPECT_EQ(openFileStream(dir_.path()), nullptr) << "a folder is not a file";
}

TEST_F(TextFileTest, TextFileLinesKeepsTextLinesAndWriteTime)
{
    dir_.write("settings.ini", "  a = 1 \r\n\r\nb = 2");
    TextFileLines file;
    ASSERT_TRUE(file.load(dir_.file("settings.ini"), false));
    EXPECT_EQ(file.text(), "  a = 1 \r\n\r\nb = 2");
    EXPECT_EQ(file.lines().lines, Lines({"a = 1", "b = 2"}));
    EXPECT_EQ(file.lastWriteNs(), platform::lastWriteTimeNs(dir_.file("settings.ini")));
    EXPECT_GT(file.lastWriteNs(), 0);

    ASSERT_TRUE(file.load(dir_.file("settings.ini"), true));
    EXPECT_EQ(file.lines().lines, Lines({"  a = 1 ", "", "b = 2"}));

    // The same object held a loaded file before, so a failed load must wipe the text and lines and
    // set the time to -1.
    EXPECT_FALSE(file.load(dir_.file("missing.ini"), false));
    EXPECT_EQ(file.text(), "");
    EXPECT_TRUE(file.lines().lines.empty());
    EXPECT_EQ(file.lastWriteNs(), -1);
}

} // namespace
} // namespace kv
