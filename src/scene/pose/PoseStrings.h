// The names and strings of pose records: at most 127 characters (the
// 128-byte fields they fill), stored without a terminator after a length
// byte (names, effect and light names) or a uint16 length (a Model pose's
// strings, through FieldReader::string16). A stored length above 127 is
// refused rather than read past the field.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kv {

class DataStream;

// Up to the first NUL, at most 127 characters.
std::string boundedPoseText(std::string_view text);

// uint8 length, then the characters. Bytes written, or negative.
[[nodiscard]] int32_t writePoseString8(DataStream& stream, const std::string& text);
// Bytes read, or negative; a length above 127 logs "Can't read %s: name of
// %d characters is longer than 127" (record) and gives -1; text changes only
// when the whole string was read.
[[nodiscard]] int32_t readPoseString8(DataStream& stream, std::string& text, const char* record);

} // namespace kv
