/*
 * Saves and loads two texts as length-prefixed bytes. Both directions handle the first text, stop
 * if it fails, then handle the second and add up the byte counts. For example, "ab" with an empty
 * text takes 4 + 2 + 4 = 10 bytes.
 */
#include "core/script/StringPair.h"

#include "core/log/Logger.h"

namespace kv {

namespace {

int32_t writeText(const std::string& text, DataStream& stream)
{
    // The reader refuses longer texts, so writing one would make a save that cannot be loaded.
    if (text.size() > static_cast<size_t>(StringPair::MAX_LENGTH)) {
        logger().error("Text of %zu bytes is too long to save (at most %i)", text.size(), StringPair::MAX_LENGTH);
        return -1;
    }
    const auto length = static_cast<int32_t>(text.size());
    const int32_t lengthWritten = stream.writeValue(length);
    if (lengthWritten < 0 || length == 0)
        return lengthWritten;
    const int32_t textWritten = stream.write(text.data(), length);
    return textWritten < 0 ? textWritten : lengthWritten + textWritten;
}

int32_t readText(std::string& text, DataStream& stream)
{
    int32_t length = 0;
    const int32_t lengthRead = stream.readValue(length);
    if (lengthRead < 0)
        return lengthRead;
    if (lengthRead != static_cast<int32_t>(sizeof length)) {
        logger().error("Saved text length cut short (%i of 4 bytes)", lengthRead);
        return -1;
    }
    // Must precede the resize: a negative length cast to size_t would ask for an enormous string.
    if (length < 0 || length > StringPair::MAX_LENGTH) {
        logger().error("Saved text length %i is out of range (0 to %i)", length, StringPair::MAX_LENGTH);
        return -1;
    }
    // Sized first because the stream reads straight into the string's buffer.
    text.assign(static_cast<size_t>(length), '\0');
    if (length == 0)
        return lengthRead;
    const int32_t textRead = stream.read(text.data(), length);
    if (textRead < 0)
        return textRead;
    if (textRead != length) {
        logger().error("Saved text cut short (%i of %i bytes)", textRead, length);
        return -1;
    }
    return lengthRead + textRead;
}

} // namespace

int32_t writeStringPair(const StringPair& pair, DataStream& stream)
{
    const int32_t first = writeText(pair.first, stream);
    if (first < 0)
        return first;
    const int32_t second = writeText(pair.second, stream);
    return second < 0 ? second : first + second;
}

int32_t readStringPair(StringPair& pair, DataStream& stream)
{
    const int32_t first = readText(pair.first, stream);
    if (first < 0)
        return first;
    // If this fails, pair.first already holds the newly read text, so the pair is no longer as it
    // was before the call.
    const int32_t second = readText(pair.second, stream);
    return second < 0 ? second : first + second;
}

} // namespace kv
