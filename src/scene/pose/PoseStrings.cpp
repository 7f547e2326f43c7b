/*
 * Carries short strings over a stream as a length byte followed by the characters. Writing and
 * reading both pass the text through boundedPoseText, so neither side keeps a NUL or more than 127
 * characters.
 */
#include "scene/pose/PoseStrings.h"

#include "core/log/Logger.h"
#include "core/stream/ExactIo.h"
#include "scene/pose/KvPose.h"

namespace kv {

std::string boundedPoseText(std::string_view text)
{
    const size_t end = text.find('\0');
    if (end != std::string_view::npos)
        text = text.substr(0, end);
    return std::string(text.substr(0, KvPose::NAME_LIMIT));
}

int32_t writePoseString8(DataStream& stream, const std::string& text)
{
    const std::string stored = boundedPoseText(text);
    // The cut above keeps the size within 127, so the cast to one byte loses nothing: a
    // 200-character text goes out as length 127 and its first 127 characters.
    const uint8_t length = static_cast<uint8_t>(stored.size());
    const int32_t head = writeExactValue(stream, length);
    if (head < 0)
        return head;
    const int32_t bytes = writeExact(stream, stored.data(), length);
    return bytes < 0 ? bytes : head + bytes;
}

int32_t readPoseString8(DataStream& stream, std::string& text, const char* record)
{
    uint8_t length = 0;
    const int32_t head = readExactValue(stream, length);
    if (head < 0)
        return head;
    if (length > KvPose::NAME_LIMIT) {
        logger().error("Can't read %s: name of %d characters is longer than %d", record, static_cast<int32_t>(length),
                       static_cast<int32_t>(KvPose::NAME_LIMIT));
        return -1;
    }
    char buffer[KvPose::NAME_LIMIT + 1] = {};
    const int32_t bytes = readExact(stream, buffer, length);
    if (bytes < 0)
        return bytes;
    // The stored characters may include a NUL. With length 5 and a NUL in third place, all five
    // are read and counted, but text gets only the first two.
    text = boundedPoseText(std::string_view(buffer, length));
    return head + bytes;
}

} // namespace kv
