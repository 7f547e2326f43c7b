/*
 * Moves raw fields and length-prefixed names between a data stream and memory, turning short
 * transfers into negative results. The name functions build on the byte functions and add up their
 * counts, so a caller gets the bytes moved or the first failure.
 */
#include "ui/ScreenActionStream.h"

#include "core/log/Logger.h"
#include "core/stream/DataStream.h"
#include "ui/ActionScreen.h"

#include <cstring>

namespace kv {

int32_t readStoredBytes(DataStream& stream, void* bytes, int32_t n, const char* what)
{
    if (n == 0)
        return 0;
    const int32_t got = stream.read(bytes, n);
    if (got == n)
        return n;
    // A negative result before the end of the stream is a real stream error and is passed on; at
    // the end it counts as data cut short.
    if (got < 0 && stream.tell() < stream.size())
        return got;
    logger().error("Screen actions data cut short in %s (%i of %i bytes)", what, got < 0 ? 0 : got, n);
    return -1;
}

int32_t writeStoredBytes(DataStream& stream, const void* bytes, int32_t n)
{
    if (n == 0)
        return 0;
    const int32_t written = stream.write(bytes, n);
    if (written < 0)
        return written;
    return written == n ? n : -1;
}

int32_t readStoredName(DataStream& stream, char (&name)[NAME_CAPACITY], const char* what)
{
    // Clearing first supplies the terminator, since the stored bytes carry none.
    std::memset(name, 0, sizeof(name));
    uint16_t length = 0;
    int32_t total = 0;
    if (!addStoredResult(total, readStoredBytes(stream, &length, sizeof(length), what)))
        return total;
    if (length >= NAME_CAPACITY) {
        logger().error("Screen actions data: %s name of %u bytes is longer than 127", what, unsigned{length});
        return -1;
    }
    if (!addStoredResult(total, readStoredBytes(stream, name, length, what))) {
        std::memset(name, 0, sizeof(name));
        return total;
    }
    return total;
}

int32_t writeStoredName(DataStream& stream, const char (&name)[NAME_CAPACITY])
{
    // The length is capped at 127, matching the reader's limit; "abc" takes 2 + 3 = 5 bytes.
    const auto length = static_cast<uint16_t>(strnlen(name, NAME_CAPACITY - 1));
    int32_t total = 0;
    if (!addStoredResult(total, writeStoredBytes(stream, &length, sizeof(length))))
        return total;
    addStoredResult(total, writeStoredBytes(stream, name, length));
    return total;
}

} // namespace kv
