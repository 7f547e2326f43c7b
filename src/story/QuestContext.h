// A quest context: the working copy of one quest that the runtime executes.
// It holds, by resource name and then file order, the events and object
// groups of every quest of the requested name and of every quest named
// exactly "shared" (the case and every byte count: "Shared" and "shared "
// are quests of their own).
#pragma once

#include "story/QuestDefinition.h"

namespace kv {

class KvQuestData;
class QuestDataManager;

inline constexpr const char* QUEST_SHARED_NAME = "shared";

// Clears `context` and fills it from every quest resource of `quests`
// (loading those not read yet, skipping missing ones). True when some quest
// matched, the context then named `name`; otherwise logged, false, the
// context empty and its name as it was. A null name reads as "".
[[nodiscard]] bool buildQuestContext(QuestDataManager& quests, QuestDefinition& context, const char* name);

// One resource's step of the build: appends copies of the events and groups
// of each quest of `data` named `name` or "shared", in file order, naming
// the context `name` when one matched. True when one matched.
bool addQuestsToContext(QuestDefinition& context, const KvQuestData& data, std::string_view name);

} // namespace kv
