// One compiled quest resource (.quest): a list of quests in file order.
//
// The file has no header: an int32 quest count, then each quest (a uint8
// name length and the name, its events, its object groups), every list an
// int32 count followed by its elements; little-endian, names without
// terminators. Counts and lengths are outside input: a negative count, one
// the remaining bytes cannot hold, or a name longer than its field refuses
// the whole file before anything is allocated for it.
#pragma once

#include "core/resource/ResourceData.h"
#include "story/QuestDefinition.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace kv {

class KvQuestData final : public ResourceData {
public:
    // Reads a whole file; bytes read, or the first negative result (nothing
    // kept in `out`).
    [[nodiscard]] static int32_t create(DataStream& stream, std::unique_ptr<KvQuestData>& out);
    // Reads the quests into this object, replacing what it held only on
    // success; bytes read or negative.
    [[nodiscard]] int32_t read(DataStream& stream);

    void releaseHeader(const char* name) override;

    std::vector<QuestDefinition> quests;
};

} // namespace kv
