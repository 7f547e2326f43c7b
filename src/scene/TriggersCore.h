// A scene's triggers as far as its saved record reaches them, until
// triggers are built: the list of their links.
#pragma once

#include "scene/LinkFields.h"

#include <cstdint>

namespace kv {

class DataStream;

struct TriggersCore {
    LinkList triggers;

    // int32 count, then the links in list order; bytes or negative.
    [[nodiscard]] int32_t write(DataStream& stream) const;
    // Replaces the list; a count that is negative or more than the stream
    // holds is refused (-1) before anything is allocated.
    [[nodiscard]] int32_t read(DataStream& stream);
};

} // namespace kv
