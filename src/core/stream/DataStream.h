// The one byte-stream interface every loader and writer of the engine uses.
//
// Results follow one convention: the number of bytes moved, or a negative value
// on failure. Callers add results up and stop at the first negative one, which
// they pass on. The end of data is not an error of its own: a file stream reads
// 0 at its end, a memory stream -1.
#pragma once

#include <cstdint>
#include <string>

namespace kv {

enum StreamOrigin : int32_t {
    STREAM_BEGIN = 0,
    STREAM_CURRENT = 1,
    STREAM_END = 2,
};

class DataStream {
public:
    virtual ~DataStream() = default;

    // Makes room for n more bytes; false when that failed. Neither the bytes
    // nor the position change.
    [[nodiscard]] virtual bool reserve(int32_t n) = 0;
    [[nodiscard]] virtual int32_t write(const void* bytes, int32_t n) = 0;
    [[nodiscard]] virtual int32_t read(void* bytes, int32_t n) = 0;
    virtual int32_t tell() = 0;
    // The position the stream stands at afterwards, or negative.
    [[nodiscard]] virtual int32_t setPosition(int32_t position) = 0;
    virtual int32_t size() = 0;

    // Origin 0: rangeBase + offset; 1: tell + offset; 2: rangeBase + rangeSize -
    // offset; any other origin leaves the position alone. Always 0.
    int32_t seekInRange(int32_t offset, int32_t origin, int32_t rangeBase, int32_t rangeSize);
    // seek(4, STREAM_END) stands 4 bytes before the end. Always 0.
    int32_t seek(int32_t offset, int32_t origin);
    // Positioned write and read that leave the position where it was: the
    // bytes moved or negative, as write and read answer; -1 when the stream
    // cannot stand at `position` or cannot go back.
    [[nodiscard]] int32_t writeAt(int32_t position, const void* bytes, int32_t n);
    [[nodiscard]] int32_t readAt(int32_t position, void* bytes, int32_t n);

    // Typed helpers for little-endian plain values; bytes moved or negative.
    template <typename T>
    [[nodiscard]] int32_t writeValue(const T& value) { return write(&value, static_cast<int32_t>(sizeof(T))); }
    template <typename T>
    [[nodiscard]] int32_t readValue(T& value) { return read(&value, static_cast<int32_t>(sizeof(T))); }

    // Text lines read so far by the text readers, for their messages.
    int32_t lineNumber = 0;

protected:
    DataStream() = default;
    DataStream(const DataStream&) = default;
    DataStream& operator=(const DataStream&) = default;
};

// Reads size() bytes from the current position into text (resized to size()).
[[nodiscard]] int32_t readStreamText(DataStream& stream, std::string& text);

// Formats at most 2,047 characters and writes them (no terminator); the
// write's result.
[[nodiscard]] int32_t printToStream(DataStream& stream, const char* format, ...) __attribute__((format(printf, 2, 3)));

} // namespace kv
