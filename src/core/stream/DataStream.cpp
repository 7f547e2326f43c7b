/*
 * Builds seeking, positioned access and text transfer on the virtual calls of a stream, so that
 * each concrete stream supplies only the basic moves. Seeks are reduced to one absolute position.
 * Positioned access remembers where the stream stands, moves, transfers and goes back.
 */
#include "core/stream/DataStream.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace kv {

// The seeks answer 0 whatever happens, as their callers expect: a move that
// fails shows as the next read or write failing.
int32_t DataStream::seekInRange(int32_t offset, int32_t origin, int32_t rangeBase, int32_t rangeSize)
{
    switch (origin) {
    case STREAM_BEGIN: (void)setPosition(rangeBase + offset); break;
    case STREAM_CURRENT: (void)setPosition(tell() + offset); break;
    // The offset counts backwards from the end: base 100, size 50 and offset 4 give position 146.
    case STREAM_END: (void)setPosition(rangeBase + rangeSize - offset); break;
    default: break;
    }
    return 0;
}

int32_t DataStream::seek(int32_t offset, int32_t origin)
{
    switch (origin) {
    case STREAM_BEGIN: (void)setPosition(offset); break;
    case STREAM_CURRENT: (void)setPosition(tell() + offset); break;
    case STREAM_END: (void)setPosition(size() - offset); break;
    default: break;
    }
    return 0;
}

int32_t DataStream::writeAt(int32_t position, const void* bytes, int32_t n)
{
    const int32_t remembered = tell();
    if (position < 0 || remembered < 0 || setPosition(position) != position)
        return -1;
    const int32_t written = write(bytes, n);
    // A failed return outranks the write's result: -1 can come back although the bytes were
    // written.
    return setPosition(remembered) == remembered ? written : -1;
}

int32_t DataStream::readAt(int32_t position, void* bytes, int32_t n)
{
    const int32_t remembered = tell();
    if (position < 0 || remembered < 0 || setPosition(position) != position)
        return -1;
    const int32_t moved = read(bytes, n);
    return setPosition(remembered) == remembered ? moved : -1;
}

int32_t readStreamText(DataStream& stream, std::string& text)
{
    const int32_t total = stream.size();
    text.resize(total > 0 ? static_cast<size_t>(total) : 0);
    if (text.empty())
        return 0;
    // The text keeps its full length after a short read, so the caller must compare the result
    // with its size.
    return stream.read(text.data(), static_cast<int32_t>(text.size()));
}

int32_t printToStream(DataStream& stream, const char* format, ...)
{
    char buffer[2048] = {};
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(buffer, sizeof(buffer), format, arguments);
    va_end(arguments);
    // strlen counts what the buffer really holds; vsnprintf would return the uncut length of a
    // text that did not fit.
    return stream.write(buffer, static_cast<int32_t>(std::strlen(buffer)));
}

} // namespace kv
