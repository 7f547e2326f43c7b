/*
 * Moves names between a stream, where a length byte leads the characters, and a fixed buffer
 * padded with zeros. Reading and writing both add the length byte to the character count, so a
 * caller can sum the results over a record. shortNameView finds where the text ends, and the
 * writer relies on it for the length it stores.
 */
#include "core/resource/kinds/ShortName.h"

#include "core/log/Logger.h"
#include "core/stream/ExactIo.h"
#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"

#include <algorithm>
#include <cstring>

namespace kv {

int32_t readShortName(DataStream& stream, const char* record, ShortName& out)
{
    FieldReader in(stream, record);
    uint8_t length = 0;
    in(length);
    if (in.failed())
        return in.result();
    if (length > MAX_SHORT_NAME) {
        logger().error("Can't read %s: name of %d characters, at most %d fit", record, int32_t {length},
                       MAX_SHORT_NAME);
        return -1;
    }
    // The characters go into a local buffer first, so a stream that breaks off halfway leaves the
    // caller's name as it was.
    ShortName name {};
    if (readExact(stream, name.data(), length) < 0) {
        logger().error("Can't read %s: stream data truncated or broken", record);
        return -1;
    }
    out = name;
    return in.result() + length;
}

int32_t writeShortName(DataStream& stream, const ShortName& name)
{
    const std::string_view text = shortNameView(name);
    // A buffer filled to its end has no terminator: no reader would take it.
    if (text.size() > static_cast<size_t>(MAX_SHORT_NAME))
        return -1;
    FieldWriter out(stream);
    out(static_cast<uint8_t>(text.size()));
    if (out.failed())
        return out.result();
    const int32_t length = static_cast<int32_t>(text.size());
    if (writeExact(stream, text.data(), length) != length)
        return -1;
    return out.result() + length;
}

std::string_view shortNameView(const ShortName& name)
{
    // The search for the terminator stops at the buffer's size, so a completely filled buffer
    // yields a view of its full length.
    return {name.data(), ::strnlen(name.data(), name.size())};
}

ShortName makeShortName(std::string_view text)
{
    ShortName name {};
    // Longer text is cut here, which keeps the last zero of the buffer as terminator.
    const size_t length = std::min(text.size(), static_cast<size_t>(MAX_SHORT_NAME));
    std::memcpy(name.data(), text.data(), length);
    return name;
}

} // namespace kv
