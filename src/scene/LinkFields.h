// Links in saved records: one int32 word each, and the link lists of the
// scene's record (an int32 count, then the words).
#pragma once

#include "core/object/GameObjectLink.h"
#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"

#include <vector>

namespace kv {

using LinkList = std::vector<GameObjectLink>;

inline void writeFields(FieldWriter& out, const GameObjectLink& link)
{
    out(static_cast<int32_t>(link.word()));
}

inline void readFields(FieldReader& in, GameObjectLink& link)
{
    int32_t word = 0;
    in(word);
    if (!in.failed())
        link = GameObjectLink(word);
}

} // namespace kv
