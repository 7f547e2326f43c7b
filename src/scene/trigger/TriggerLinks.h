// The triggers' part of a scene's saved record: the links of its triggers
// in list order. The scene's triggers keep it; a record being read holds one
// until the scene accepts the whole record.
#pragma once

#include "scene/LinkFields.h"

#include <cstdint>

namespace kv {

class DataStream;

struct TriggerLinks {
    LinkList triggers;

    // int32 count, then the links in list order; bytes or negative.
    [[nodiscard]] int32_t write(DataStream& stream) const;
    // Replaces the list; a count that is negative or more than the stream
    // holds is refused (-1, logged) before anything is allocated.
    [[nodiscard]] int32_t read(DataStream& stream);
};

} // namespace kv
