// The short names of scene and model data: an unsigned byte n and n
// characters, no terminator, held in a 128-character buffer. The length byte
// is outside input: a name over 127 characters is refused before a byte of
// it is taken.
#pragma once

#include "core/util/StringUtils.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace kv {

class DataStream;

using ShortName = std::array<char, NAME_CAPACITY>;

inline constexpr int32_t MAX_SHORT_NAME = static_cast<int32_t>(NAME_CAPACITY) - 1;

// Reads a short name into out, zero-filled after it; the bytes read, or -1
// (logged, naming `record`) for a name that is too long or cut short. out is
// untouched on failure.
[[nodiscard]] int32_t readShortName(DataStream& stream, const char* record, ShortName& out);
// Writes the name up to its terminator; bytes written or negative (-1 for a
// buffer without a terminator).
[[nodiscard]] int32_t writeShortName(DataStream& stream, const ShortName& name);

// The name as text, up to its terminator.
std::string_view shortNameView(const ShortName& name);
// A buffer holding at most 127 characters of text.
ShortName makeShortName(std::string_view text);

} // namespace kv
