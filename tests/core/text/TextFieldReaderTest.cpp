/*
 * Checks the reading of "field value" text lines from a stream, mostly through readValidData and
 * in one test through readTextLine. Table cases run several requests over one memory stream, so
 * each request starts at the position and line count that the one before it left behind. A request
 * that finds its field moves on; one that misses leaves the stream where it was, so the same line
 * can be asked for again. The last tests repeat this on a file, on overlong and binary text, and
 * on a stream whose reads fail.
 */
#include "core/log/Logger.h"
#include "core/stream/FileStream.h"
#include "core/text/TextFieldReader.h"
#include "support/StreamBytes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

// One call of readValidData and its expected answer. In the tables 0 comes with a value, -2 stands
// for the end of the data or an empty line that is not allowed, and -4 for meeting nextField
// instead of field.
struct Request {
    const char* field;
    const char* nextField;
    bool allowEmpty;
    int32_t result;
    const char* value; // on TEXT_FIELD_FOUND
};

// Runs `requests` one after the other over `text` and checks each result.
void runRequests(const std::string& text, const std::vector<Request>& requests, const char* what)
{
    ScopedLogger log;
    MemoryStream stream = test::memoryStreamOf(text);
    for (size_t i = 0; i < requests.size(); ++i) {
        const Request& r = requests[i];
        const int32_t before = stream.tell();
        const int32_t lineBefore = stream.lineNumber;
        int32_t bytes = -100;
        std::string value = "untouched";
        const int32_t result = readValidData(stream, r.field, r.nextField, bytes, value, "f", r.allowEmpty);
        EXPECT_EQ(result, r.result) << what << ", request " << i << ": " << log->lastText();
        if (result == TEXT_FIELD_FOUND) {
            EXPECT_EQ(value, r.value) << what << ", request " << i;
        } else if (result > -5) {
            // A miss must restore both the position and the line counter. Codes of -5 and below
            // are exempt, because after an error of the stream itself, such as the -7 in
            // MalformedInput, nothing is promised about the position.
            EXPECT_EQ(stream.tell(), before) << what << ", request " << i << " puts the stream back";
            EXPECT_EQ(stream.lineNumber, lineBefore) << what << ", request " << i;
        }
    }
}

TEST(TextFieldReader, RequestsReadFieldAfterField)
{
    runRequests("name door\r\nsize 2\r\n", {{"name", "", false, 0, "door"}, {"size", "", false, 0, "2"}},
                "two fields");
    runRequests("name door\nsize 2\n", {{"name", "", false, 0, "door"}, {"size", "", false, 0, "2"}},
                "LF breaks, last line at the end of a memory stream");
    runRequests("name door\nsize 2", {{"name", "", false, 0, "door"}, {"size", "", false, 0, "2"}},
                "no break after the last line");
    // The second request meets "size 2", which is its nextField, so it answers -4 and leaves the
    // line for the third request to read.
    runRequests("scale 1\nsize 2\n",
                {{"scale", "size", false, 0, "1"}, {"scale", "size", false, -4, ""}, {"size", "", false, 0, "2"}},
                "an optional field that is absent the second time");
    runRequests("name big red door\n", {{"name", "", false, 0, "big red door"}}, "inner spaces are kept");
    runRequests("name    spaced\n", {{"name", "", false, 0, "spaced"}}, "spaces after the field are skipped");
    runRequests("name \n", {{"name", "", false, 0, ""}}, "an empty value");
    // Two kinds of line count as having no field: one that starts with a space, and one with no
    // space in it.
    runRequests("   indented value\nnoSpace\nname door\n", {{"name", "", false, 0, "door"}},
                "lines without a field are skipped");
    runRequests("name door\n\nsize 2\n", {{"name", "", false, 0, "door"}, {"size", "", false, 0, "2"}},
                "two breaks in a row are one line end");
    // The first line end takes two of the three breaks and the third makes an empty line. That
    // line gives -2 and stays in place, so the same request with allowEmpty set can step over it
    // and read 2.
    runRequests("name door\n\n\nsize 2\n", {{"name", "", false, 0, "door"}, {"size", "", false, -2, ""},
                                            {"size", "", true, 0, "2"}},
                "an empty line where none may be");
    runRequests("", {{"name", "", false, -2, ""}}, "empty data");
    runRequests("indented\n", {{"name", "", false, -2, ""}}, "only lines without a field");
    runRequests("name a\n", {{"name", "", false, 0, "a"}, {"name", "", false, -2, ""}}, "the end after a field");
}

TEST(TextFieldReader, AnotherFieldIsReportedWithTheLineNumber)
{
    ScopedLogger log;
    MemoryStream stream = test::memoryStreamOf("title x\r\n");
    int32_t bytes = 0;
    std::string value;
    EXPECT_EQ(readValidData(stream, "name", "", bytes, value, "f", false), TEXT_FIELD_UNEXPECTED);
    EXPECT_EQ(log->lastText(), "[f] line 1: readValidData: Expected [name] field, but found [title].");
    EXPECT_EQ(log->record(0).channel, LOG_CHANNEL_RESOURCES);
    EXPECT_EQ(stream.tell(), 0);
    EXPECT_EQ(stream.lineNumber, 0);

    MemoryStream blank = test::memoryStreamOf("a 1\n\r\rb 2\n");
    EXPECT_EQ(readValidData(blank, "a", "", bytes, value, "g", false), TEXT_FIELD_FOUND);
    EXPECT_EQ(readValidData(blank, "b", "", bytes, value, "g", false), TEXT_FIELD_END);
    EXPECT_EQ(log->lastText(), "[g] line 2: readValidData: Unexpected empty line. Expected field [b]");
}

// After a break the reader takes one more byte. A second break byte belongs to the same line end;
// any other byte is pushed back for the next line.
TEST(TextFieldReader, LinesEndOneByteLate)
{
    const struct {
        std::string text;
        std::vector<std::string> lines;
        // Bytes read for each line, with a pushed-back byte included. "ab\ncd" gives 4 for a, b,
        // the break and c, then 2 for cd: 6 in total from 5 bytes of text.
        std::vector<int32_t> taken;
    } cases[] = {
        {"ab\ncd", {"ab", "cd"}, {4, 2}},
        {"ab\r\ncd", {"ab", "cd"}, {4, 2}},
        {"ab\n\rcd", {"ab", "cd"}, {4, 2}},
        {"ab\n", {"ab"}, {3}},
        {"\nab", {"", "ab"}, {2, 2}},
        {"x", {"x"}, {1}},
    };
    for (const auto& c : cases) {
        MemoryStream stream = test::memoryStreamOf(c.text);
        for (size_t i = 0; i < c.lines.size(); ++i) {
            std::string line;
            EXPECT_EQ(readTextLine(stream, line), c.taken[i]) << c.text;
            EXPECT_EQ(line, c.lines[i]) << c.text;
            EXPECT_EQ(stream.lineNumber, static_cast<int32_t>(i + 1));
        }
        // The end position equals the size even where the counts add up to more, which shows that
        // the extra byte really was put back.
        EXPECT_EQ(stream.tell(), stream.size()) << c.text;
    }
}

TEST(TextFieldReader, AFileStreamReadsTheSameLines)
{
    test::TempDir dir;
    dir.write("actions.as", "name door\nsize 2\n");
    const auto stream = FileStream::openRead(dir.file("actions.as"));
    ASSERT_NE(stream, nullptr);
    int32_t bytes = 0;
    std::string value;
    EXPECT_EQ(readValidData(*stream, "name", "", bytes, value, "actions.as", false), 0);
    EXPECT_EQ(value, "door");
    // "name door\n" is 10 bytes, and the pushed-back s of the next line makes 11.
    EXPECT_EQ(bytes, 11);
    EXPECT_EQ(readValidData(*stream, "size", "", bytes, value, "actions.as", false), 0);
    EXPECT_EQ(value, "2");
}

// A stream whose reads fail after a number of bytes.
class FailingStream final : public DataStream {
public:
    FailingStream(std::string text, int32_t goodBytes) : text_(std::move(text)), goodBytes_(goodBytes) {}
    bool reserve(int32_t) override { return false; }
    int32_t write(const void*, int32_t) override { return -1; }
    int32_t read(void* bytes, int32_t n) override
    {
        // The limit is tested only when a read begins, so one long read may run past it. It
        // depends on the position alone: after a move back below goodBytes_ reads work again.
        if (position_ >= goodBytes_)
            return -7;
        const int32_t count = std::min(n, static_cast<int32_t>(text_.size()) - position_);
        std::copy_n(text_.data() + position_, count, static_cast<char*>(bytes));
        position_ += count;
        return count;
    }
    int32_t tell() override { return position_; }
    int32_t setPosition(int32_t position) override { return position_ = position; }
    int32_t size() override { return static_cast<int32_t>(text_.size()); }

private:
    std::string text_;
    int32_t goodBytes_;
    int32_t position_ = 0;
};

TEST(TextFieldReader, MalformedInput)
{
    const std::string longLine = "name " + std::string(5000, 'v') + "\nsize 2\n";
    {
        MemoryStream stream = test::memoryStreamOf(longLine);
        int32_t bytes = 0;
        std::string value;
        EXPECT_EQ(readValidData(stream, "name", "", bytes, value, "f", false), 0);
        // The capacity covers the whole line, so the five characters of "name " come off what is
        // left for the value.
        EXPECT_EQ(value.size(), TEXT_LINE_CAPACITY - 5) << "a long line is cut";
        // 5 for "name ", 5000 for the value, 1 for the break and 1 pushed back. The cut part is
        // still consumed, otherwise the next request would start inside it.
        EXPECT_EQ(bytes, 5007); // the pushed-back first byte of the next line counts
        EXPECT_EQ(readValidData(stream, "size", "", bytes, value, "f", false), 0) << "and the next line follows";
        EXPECT_EQ(value, "2");
    }
    {
        using namespace std::string_literals;
        // The s suffix keeps the literal's full length; built from a plain char pointer, the
        // string would stop at the NUL.
        MemoryStream stream = test::memoryStreamOf("name do\0or\n"s);
        int32_t bytes = 0;
        std::string value;
        EXPECT_EQ(readValidData(stream, "name", "", bytes, value, "f", false), 0);
        EXPECT_EQ(value.size(), 5u) << "a NUL byte is kept as data, not a terminator";
    }
    {
        // Twelve good bytes cover the first line of 10 and "si" of the second, so the failure
        // comes in the middle of a line and must not pass for the end of the data.
        FailingStream stream("name door\nsize 2\n", 12);
        int32_t bytes = 0;
        std::string value;
        EXPECT_EQ(readValidData(stream, "name", "", bytes, value, "f", false), 0);
        EXPECT_EQ(readValidData(stream, "size", "", bytes, value, "f", false), -7) << "the stream's error";
    }
}

} // namespace
} // namespace kv
