// The compiled quests of the game (.quest), all read at start-up and kept
// for the life of the process. A quest can also be read from a stream by
// name. Sources (.xls) are never compiled in the game.
#pragma once

#include "core/resource/ResourceDataManager.h"
#include "story/KvQuestData.h"

namespace kv {

class QuestDataManager final : public ResourceDataManager<KvQuestData, NO_PROGRESS_STAGE, NO_PROGRESS_STAGE> {
public:
    explicit QuestDataManager(ResourceContext& context) : ResourceDataManager(context, RESOURCE_QUEST, DATA_QUESTS) {}

    // Reads every .quest file of the packages; false when any of them could
    // not be read (the game then does not start).
    [[nodiscard]] bool preload() override;
    // Creates the entry of that name and reads its quests from `stream`: 0, or
    // -1 when that failed.
    [[nodiscard]] int32_t readResource(DataStream& stream, const char* name, int32_t mode) override;
    // Refused with a message; false.
    [[nodiscard]] bool compile(const std::string& sourcePath, const std::string& targetPath,
                               const std::string& name) override;
};

} // namespace kv
