/*
 * Reads the variable-length and raw parts of a stored record and turns a failure into the reader's
 * lasting state. Lengths and counts come from the data, so they are checked before they are used.
 * Once the running result is negative, later calls in the chain do nothing.
 */
#include "core/stream/FieldReader.h"

#include "core/log/Logger.h"

namespace kv {

FieldReader& FieldReader::count(int32_t& n, int32_t elementSize)
{
    int32_t stored = 0;
    (*this)(stored);
    if (failed())
        return *this;
    const int64_t left = static_cast<int64_t>(stream_.size()) - stream_.tell();
    // The product is taken in 64 bits so that a huge count cannot wrap. With 10 bytes left and 4
    // per element, 3 is refused because 12 > 10.
    if (stored < 0 || static_cast<int64_t>(stored) * elementSize > left) {
        logger().error("Can't read %s: invalid element count %d", record_, stored);
        result_ = -1;
        return *this;
    }
    n = stored;
    return *this;
}

FieldReader& FieldReader::string16(std::string& text)
{
    uint16_t length = 0;
    (*this)(length);
    if (failed())
        return *this;
    if (length > MAX_STRING16) {
        logger().error("Can't read %s: name of %d characters is longer than %d", record_, static_cast<int32_t>(length),
                       MAX_STRING16);
        result_ = -1;
        return *this;
    }
    // The extra zeroed byte terminates even a name of 127 characters.
    char buffer[MAX_STRING16 + 1] = {};
    if (length > 0) {
        const int32_t moved = stream_.read(buffer, length);
        if (moved != length)
            return fail(moved < 0 ? moved : -1);
        result_ += moved;
    }
    // A stored name ends at its first zero, as it does in the name buffers.
    text.assign(buffer);
    return *this;
}

FieldReader& FieldReader::bytes(void* data, int32_t n)
{
    if (result_ < 0 || n == 0)
        return *this;
    const int32_t moved = stream_.read(data, n);
    if (moved != n)
        return fail(moved < 0 ? moved : -1);
    result_ += moved;
    return *this;
}

// Callers check for an earlier failure first, so the message is logged once, and they pass only
// negative results.
FieldReader& FieldReader::fail(int32_t result)
{
    logger().error("Can't read %s: stream data truncated or broken", record_);
    result_ = result;
    return *this;
}

} // namespace kv
