/*
 * Builds the working copy of a quest by walking all quest resources, loading those not read yet,
 * and appending the events and groups of each matching quest. The context holds copies, so it
 * doesn't depend on the resource data afterwards.
 */
#include "story/QuestContext.h"

#include "core/log/Logger.h"
#include "story/QuestDataManager.h"

namespace kv {
namespace {

// The quest's data, read now when it was not yet; null for a resource whose
// file is missing or did not read.
const KvQuestData* questsOf(ResourceEntry& entry)
{
    ResourceSlot& slot = entry.slot();
    // Tested first, so a resource already marked unavailable isn't loaded again on each build.
    if (slot.has(SLOT_UNAVAILABLE))
        return nullptr;
    if (!slot.has(SLOT_HEADER) && !slot.loadHeader(nullptr))
        return nullptr;
    return QuestDataManager::dataOf(entry);
}

} // namespace

bool addQuestsToContext(QuestDefinition& context, const KvQuestData& data, std::string_view name)
{
    bool matched = false;
    for (const QuestDefinition& quest : data.quests) {
        // One test covers both names, so asking for "shared" itself adds each such quest once.
        if (quest.name != name && quest.name != QUEST_SHARED_NAME)
            continue;
        context.name.assign(name);
        context.events.insert(context.events.end(), quest.events.begin(), quest.events.end());
        context.objectActions.insert(context.objectActions.end(), quest.objectActions.begin(),
                                     quest.objectActions.end());
        matched = true;
    }
    return matched;
}

bool buildQuestContext(QuestDataManager& quests, QuestDefinition& context, const char* name)
{
    // A string_view can't be built from a null pointer.
    const std::string_view wanted = name ? std::string_view(name) : std::string_view();
    context.clear();
    logger().questInfo("Build quest [%s]", name ? name : "");
    bool matched = false;
    for (int32_t n = 0; n < quests.count(); ++n) {
        const KvQuestData* const data = questsOf(quests.entryAt(n));
        // The walk goes on after a match, because later resources may add to the same quest.
        if (data && addQuestsToContext(context, *data, wanted))
            matched = true;
    }
    if (!matched)
        return logger().questError("Can't create quest context with name [%s]: NOT found", name ? name : "");
    return true;
}

} // namespace kv
