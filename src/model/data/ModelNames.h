// Names of model records stored as a u16 length and the bytes. Readers take
// at most 127 (FieldReader::string16); writers put the whole name, so the
// record says what it holds and a reader refuses a name it cannot keep
// rather than finding it silently cut.
#pragma once

#include "core/stream/FieldWriter.h"

#include <cstdint>
#include <limits>
#include <string>

namespace kv {

inline FieldWriter& writeModelName16(FieldWriter& out, const std::string& name)
{
    if (name.size() > std::numeric_limits<uint16_t>::max())
        return out.part([](DataStream&) { return -1; });
    out(static_cast<uint16_t>(name.size()));
    return out.bytes(name.data(), static_cast<int32_t>(name.size()));
}

} // namespace kv
