// DataStream::writeAt and readAt on every kind of stream: the bytes moved (or
// the failure) come back, and the position is where it was.
#include "core/stream/FileStream.h"
#include "core/stream/MemoryStream.h"
#include "support/FailingStream.h"
#include "support/StreamBytes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace kv {
namespace {

enum Kind { MEMORY, BORROWED_MEMORY, FILE_READ_WRITE, FILE_READ_ONLY, FAILING };

// Every stream holds "0123456789" and stands at 7.
class Streams {
public:
    // The reference points into this object and lives no longer than it does. MEMORY and
    // BORROWED_MEMORY share memory_, so a second call can change the stream returned by the first.
    DataStream& make(Kind kind)
    {
        const std::string bytes = "0123456789";
        switch (kind) {
        case MEMORY: memory_ = test::memoryStreamOf(bytes); break;
        case BORROWED_MEMORY:
            // Copied into a member because the stream only refers to these bytes; the local string
            // would be gone when make returns.
            borrowed_ = bytes;
            memory_.borrow(borrowed_.data(), static_cast<int32_t>(borrowed_.size()));
            break;
        case FILE_READ_WRITE:
        case FILE_READ_ONLY:
            dir_.write("data.bin", bytes);
            file_ = FileStream::open(dir_.file("data.bin"),
                                     kind == FILE_READ_ONLY ? platform::FileAccess::READ
                                                            : platform::FileAccess::READ_WRITE,
                                     platform::FileCreation::OPEN_EXISTING);
            break;
        // No call succeeds before the failure, so the first read or write answers -5. Setting the
        // position does not count as such a call.
        case FAILING: failing_ = std::make_unique<test::FailingStream>(bytes, 0, -5); break;
        }
        // The casts give the branches a common type, which unrelated stream classes would not have
        // on their own.
        DataStream& stream = kind == FAILING                                    ? static_cast<DataStream&>(*failing_)
                             : kind == FILE_READ_WRITE || kind == FILE_READ_ONLY ? static_cast<DataStream&>(*file_)
                                                                                 : memory_;
        EXPECT_EQ(stream.setPosition(7), 7);
        return stream;
    }
    std::string fileBytes() { return dir_.read("data.bin"); }

private:
    // Members are destroyed in reverse order, so the file stream goes before its folder, and
    // memory_ before the string it may borrow from.
    test::TempDir dir_;
    std::string borrowed_;
    MemoryStream memory_;
    std::unique_ptr<FileStream> file_;
    std::unique_ptr<test::FailingStream> failing_;
};

struct PositionedIoCase {
    Kind kind;
    bool write;
    int32_t position;
    int32_t n;
    int32_t result;
    const char* what;
};

// The end of the data looks different by kind: memory answers -1 and a file 0. Reads cut short
// return what is left, 10 - 8 = 2, and borrowed memory at 9 has room for 10 - 9 = 1 byte. A
// negative position gives -1 on both kinds.
TEST(PositionedIo, ResultsAreByteCountsAndThePositionStays)
{
    const PositionedIoCase cases[] = {
        {MEMORY, false, 2, 3, 3, "a memory read inside the data"},
        {MEMORY, false, 8, 5, 2, "a memory read cut by the end"},
        {MEMORY, false, 10, 1, -1, "a memory read at the end"},
        {MEMORY, true, 2, 3, 3, "a memory write"},
        {MEMORY, true, 6000, 3, 3, "a memory write past the end grows the stream"},
        {BORROWED_MEMORY, true, 9, 3, 1, "borrowed memory takes what fits"},
        {FILE_READ_WRITE, false, 2, 3, 3, "a file read inside the data"},
        {FILE_READ_WRITE, false, 8, 5, 2, "a file read cut by the end"},
        {FILE_READ_WRITE, false, 10, 1, 0, "a file read at the end"},
        {FILE_READ_WRITE, true, 2, 3, 3, "a file write"},
        {FILE_READ_ONLY, true, 2, 3, 0, "a file open for reading writes nothing"},
        {FAILING, false, 2, 3, -5, "a failing read"},
        {FAILING, true, 2, 3, -5, "a failing write"},
        {MEMORY, false, -1, 3, -1, "a negative position"},
        {FILE_READ_WRITE, true, -1, 3, -1, "a negative position on a file"},
    };
    for (const PositionedIoCase& c : cases) {
        // Made anew for each case, so that a write in one row cannot change the data of the next.
        Streams streams;
        DataStream& stream = streams.make(c.kind);
        char buffer[8] = "abcdefg";
        const int32_t result =
            c.write ? stream.writeAt(c.position, buffer, c.n) : stream.readAt(c.position, buffer, c.n);
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_EQ(stream.tell(), 7) << c.what;
    }
}

// Writing abc at 2 gives 01abc56789. The plain write that follows must still land at 7, which
// turns the 7 into Z.
TEST(PositionedIo, WritesLandAtTheirPosition)
{
    Streams streams;
    DataStream& file = streams.make(FILE_READ_WRITE);
    EXPECT_EQ(file.writeAt(2, "abc", 3), 3);
    EXPECT_EQ(file.write("Z", 1), 1);
    char byte = 0;
    EXPECT_EQ(file.readAt(3, &byte, 1), 1);
    EXPECT_EQ(byte, 'b');
    // The bytes are read back through the path and not through this stream, so anything still
    // buffered has to reach the file first.
    EXPECT_TRUE(static_cast<FileStream&>(file).flush());
    EXPECT_EQ(streams.fileBytes(), "01abc56Z89");
}

} // namespace
} // namespace kv
