/*
 * Reads and writes the stored form of a quest call on top of small helpers for exact reads and
 * length-prefixed names. Each function returns the bytes it moved, prefixes included, so callers
 * can add the results up, and a negative result is handed up at once.
 */
#include "story/QuestCall.h"

#include "core/log/Logger.h"
#include "core/stream/DataStream.h"

#include <cstring>

namespace kv {

int32_t readQuestBytes(DataStream& stream, void* bytes, int32_t n)
{
    // A memory stream at its end refuses even an empty read.
    if (n == 0)
        return 0;
    // Only a full read counts as success: 3 bytes out of 4 become -1, while a negative stream
    // result is passed on as it is.
    const int32_t result = stream.read(bytes, n);
    if (result == n)
        return result;
    logger().resourceError("Quest data cut short: %i bytes wanted at byte %i", n, stream.tell());
    return result < 0 ? result : -1;
}

int32_t readQuestText8(DataStream& stream, size_t maxLength, std::string& out)
{
    uint8_t length = 0;
    const int32_t head = readQuestBytes(stream, &length, 1);
    if (head < 0)
        return head;
    // Checked before the body is read, so a refused name leaves the stream just after its length
    // byte.
    if (length > maxLength) {
        logger().resourceError("Quest name of %u characters is longer than its field (%u)", length,
                               static_cast<unsigned>(maxLength));
        return -1;
    }
    std::string text(length, '\0');
    const int32_t body = readQuestBytes(stream, text.data(), length);
    if (body < 0)
        return body;
    // Without a NUL, find() gives npos and the whole text is kept. A stored "ab", NUL, "cd" yields
    // "ab" but still returns 6, since all its bytes were consumed.
    out = text.substr(0, text.find('\0'));
    return head + body;
}

int32_t writeQuestText8(DataStream& stream, std::string_view text)
{
    // A name of 300 characters is cut to 255 without a message, and 256 bytes are written.
    const auto length = static_cast<uint8_t>(text.size() < 255 ? text.size() : 255);
    int32_t total = stream.writeValue(length);
    if (total < 0 || length == 0)
        return total;
    const int32_t body = stream.write(text.data(), length);
    return body < 0 ? body : total + body;
}

int32_t readQuestCall(DataStream& stream, QuestCall& call)
{
    std::string name;
    int32_t total = readQuestText8(stream, QuestShortName::MAX_LENGTH, name);
    if (total < 0)
        return total;
    // Arguments are gathered in locals and moved into `call` after the last read, which keeps it
    // unchanged on failure.
    std::array<std::string, QuestCall::ARGUMENT_COUNT> args;
    for (std::string& arg : args) {
        uint16_t length = 0;
        const int32_t head = readQuestBytes(stream, &length, 2);
        if (head < 0)
            return head;
        // Sized first, as the read writes directly into the string's buffer.
        arg.assign(length, '\0');
        const int32_t body = readQuestBytes(stream, arg.data(), length);
        if (body < 0)
            return body;
        // The text ends at its first NUL, as a terminated copy of it would.
        arg.resize(std::strlen(arg.c_str()));
        total += head + body;
    }
    call.name.assign(name);
    call.args = std::move(args);
    return total;
}

// A failure midway leaves the parts already written in the stream. A call "go" with the arguments
// "a", "" and "" takes 3 + 3 + 2 + 2 = 10 bytes.
int32_t writeQuestCall(DataStream& stream, const QuestCall& call)
{
    int32_t total = writeQuestText8(stream, call.name.view());
    if (total < 0)
        return total;
    for (const std::string& arg : call.args) {
        // The stored length has sixteen bits: a longer argument is cut, and said so.
        if (arg.size() > 0xFFFF)
            logger().warning("Quest call [%s] argument of %zu characters saved cut to 65535", call.name.c_str(),
                arg.size());
        const auto length = static_cast<uint16_t>(arg.size() < 0xFFFF ? arg.size() : 0xFFFF);
        const int32_t head = stream.writeValue(length);
        if (head < 0)
            return head;
        total += head;
        if (length > 0) {
            const int32_t body = stream.write(arg.data(), length);
            if (body < 0)
                return body;
            total += body;
        }
    }
    return total;
}

} // namespace kv
