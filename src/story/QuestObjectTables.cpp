/*
 * Finds, makes and resets object records held in one sorted list per quest. A single search gives
 * either a record's index or the place where it belongs, so looking up and inserting keep the same
 * order. A reset puts each record back to its defaults and hands it to the quest logic.
 */
#include "story/QuestObjectTables.h"

#include "story/QuestLogic.h"

#include <cstring>
#include <new>

namespace kv {

namespace {

NamePosition findRecord(const QuestData::Table& table, const char* key)
{
    const auto& states = table.list;
    return findNamePosition(static_cast<size_t>(states.count()), key,
                            [&states](size_t i) { return states[static_cast<int32_t>(i)].object; });
}

} // namespace

QuestData::Found QuestData::findOrAdd(const char* quest, const char* object)
{
    Table& owner = table(quest);
    QuestObjectState wanted;
    // Cut before the search: two names that agree in their first 127 characters share one record,
    // and the list is ordered by the text it stores.
    copyString128(wanted.object, listNameView(object));
    const NamePosition position = findRecord(owner, wanted.object);
    const auto index = static_cast<int32_t>(position.index);
    if (position.found)
        return Found{&owner.list[index], false};
    if (!owner.list.insert(index, wanted))
        throw std::bad_alloc();
    return Found{&owner.list[index], true};
}

const QuestObjectState* QuestData::find(const char* quest, const char* object) const
{
    const Table* owner = findTable(quest);
    if (!owner)
        return nullptr;
    char key[NAME_CAPACITY];
    copyString128(key, listNameView(object));
    const NamePosition position = findRecord(*owner, key);
    return position.found ? &owner->list[static_cast<int32_t>(position.index)] : nullptr;
}

int32_t QuestData::lowerBound(const Table& table, const char* object)
{
    return static_cast<int32_t>(findRecord(table, object).index);
}

void QuestData::resetAllObjectStates(QuestLogic& logic)
{
    // Applying touches only the world, never the tables, so the walk holds.
    for (size_t t = 0; t < tables_.entries().size(); ++t) {
        // The name comes from an existing table, so this finds that table and adds none.
        Table& owner = tables_.findOrAdd(tables_.entries()[t].name);
        for (QuestObjectState& state : owner.list) {
            state.state = 0;
            state.tag = 0;
            state.action = -1;
            // All three fields are reset before the first is applied, so no call sees a half-reset
            // record.
            logic.applyObjectAction(QuestLogic::FIELD_STATE, state);
            logic.applyObjectAction(QuestLogic::FIELD_TAG, state);
            logic.applyObjectAction(QuestLogic::FIELD_ACTION, state);
        }
    }
}

} // namespace kv
