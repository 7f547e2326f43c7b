// Two texts saved together (the trigger object's handler names in the
// script-side record of a saved game).
//
// Stream form, for each text in turn: int32 length without terminator, then
// that many bytes. A text holds at most 2,047 bytes.
#pragma once

#include "core/stream/DataStream.h"

#include <cstdint>
#include <string>

namespace kv {

struct StringPair {
    static constexpr int32_t MAX_LENGTH = 2047;

    std::string first;
    std::string second;
};

// Bytes written, or the first negative result of the stream. A text longer
// than 2,047 bytes is refused with -1 and a logged error before anything of
// it is written.
[[nodiscard]] int32_t writeStringPair(const StringPair& pair, DataStream& stream);

// Bytes read, or negative: the stream's error, or -1 with a logged error for
// a length that is negative, above 2,047 or longer than the data (nothing
// further is read).
[[nodiscard]] int32_t readStringPair(StringPair& pair, DataStream& stream);

} // namespace kv
