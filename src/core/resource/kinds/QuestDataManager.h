// The quests of the game core (.quest). A quest can also be read from a
// stream by name.
// KvQuestData is a stand-in until its subsystem brings the real reader.
#pragma once

#include "core/resource/RawResourceData.h"
#include "core/resource/ResourceDataManager.h"

namespace kv {

class KvQuestData final : public RawResourceData<KvQuestData> {};

class QuestDataManager final : public ResourceDataManager<KvQuestData, NO_PROGRESS_STAGE, NO_PROGRESS_STAGE> {
public:
    explicit QuestDataManager(ResourceContext& context) : ResourceDataManager(context, RESOURCE_QUEST, DATA_QUESTS) {}

    [[nodiscard]] int32_t readResource(DataStream& stream, const char* name, int32_t mode) override
    {
        (void)mode;
        return readHeaderFrom(stream, name);
    }
};

} // namespace kv
