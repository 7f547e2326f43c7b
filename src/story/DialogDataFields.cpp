/*
 * Reads and writes the length-prefixed strings and the counts of dialog records. Each reader
 * passes a function that returns the bytes it consumed, or -1 for short or unacceptable input, and
 * sets its output only after the last check.
 */
#include "story/DialogDataFields.h"

#include <algorithm>
#include <cstring>

namespace kv::dialog_fields {

void readName8(FieldReader& in, std::string& name, size_t max)
{
    in.part([&](DataStream& stream) -> int32_t {
        uint8_t length = 0;
        if (stream.readValue(length) != 1)
            return -1;
        if (length > max)
            return -1;
        char buffer[256] = {};
        if (length > 0 && stream.read(buffer, length) != length)
            return -1;
        // The buffer is zeroed and one byte longer than the largest uint8 length, so a terminator
        // is present. Stored bytes "ab", zero, "cd" give "ab" but still count as 6 consumed.
        name.assign(buffer);
        return 1 + length;
    });
}

void readText16(FieldReader& in, std::string& text)
{
    in.part([&](DataStream& stream) -> int32_t {
        uint16_t length = 0;
        if (stream.readValue(length) != 2)
            return -1;
        std::string read(length, '\0');
        if (length > 0 && stream.read(read.data(), length) != length)
            return -1;
        text.assign(read.c_str());
        return 2 + length;
    });
}

void readCount(FieldReader& in, int32_t& count, int32_t minSize)
{
    in.part([&](DataStream& stream) -> int32_t {
        int32_t stored = 0;
        if (stream.readValue(stored) != 4)
            return -1;
        const int64_t left = static_cast<int64_t>(stream.size()) - stream.tell();
        // The product is taken in 64 bits so a large count cannot overflow it. With 20 bytes left
        // and minSize 8, 2 passes and 3 fails.
        if (stored < 0 || static_cast<int64_t>(stored) * minSize > left)
            return -1;
        count = stored;
        return 4;
    });
}

void writeName8(FieldWriter& out, const std::string& name, size_t max)
{
    const size_t length = std::min(std::strlen(name.c_str()), max);
    out(static_cast<uint8_t>(length)).bytes(name.data(), static_cast<int32_t>(length));
}

void writeText16(FieldWriter& out, const std::string& text)
{
    const size_t length = std::min<size_t>(std::strlen(text.c_str()), UINT16_MAX);
    out(static_cast<uint16_t>(length)).bytes(text.data(), static_cast<int32_t>(length));
}

} // namespace kv::dialog_fields
