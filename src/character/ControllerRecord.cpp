/*
 * Moves length-prefixed texts through the field writer and reader, bounding the length on both
 * sides so that a text written under a limit reads back under the same limit.
 */
#include "character/ControllerRecord.h"

#include "core/log/Logger.h"
#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"

#include <vector>

namespace kv {

void writeControllerText(FieldWriter& out, const std::string& text, int32_t limit)
{
    // With a limit of 511, a text of 600 characters is stored as its first 511.
    const size_t cut = text.size() < static_cast<size_t>(limit) ? text.size() : static_cast<size_t>(limit);
    const auto length = static_cast<uint16_t>(cut);
    out(length);
    out.bytes(text.data(), length);
}

void readControllerText(FieldReader& in, std::string& text, int32_t limit, const char* what)
{
    uint16_t length = 0;
    in(length);
    if (in.failed())
        return;
    if (length > limit) {
        logger().error("Can't read %s: text of %d characters is longer than %d", what, static_cast<int32_t>(length),
            limit);
        in.part([](DataStream&) { return -1; });
        return;
    }
    // The extra zero ends the text when the stored characters contain none.
    std::vector<char> buffer(static_cast<size_t>(length) + 1, '\0');
    in.bytes(buffer.data(), length);
    if (!in.failed())
        text.assign(buffer.data());
}

} // namespace kv
