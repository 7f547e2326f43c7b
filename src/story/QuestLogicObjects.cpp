// The object records' side of the runtime: records made on first use and
// applied to the world, where a record's action switches the action items
// of the model it names on (0 or more) or off (negative).
#include "story/QuestLogic.h"

#include "core/log/Logger.h"
#include "story/QuestHost.h"

#include <cstring>

namespace kv {

namespace {

// Keys that scripts keep for themselves and that never name a model.
constexpr char SCRIPT_KEY_PREFIX[] = "action.";

// Searches by name and so relies on the items' stored name order; -1 when the model has no such
// item.
int32_t findItem(const QuestActionItems& items, const char* name)
{
    const NamePosition position = findNamePosition(static_cast<size_t>(items.count()), name,
                                                   [&items](size_t i) { return items.name(static_cast<int32_t>(i)); });
    return position.found ? static_cast<int32_t>(position.index) : -1;
}

bool validNumberIndex(int32_t index)
{
    return index >= 0 && index < 3;
}

} // namespace

QuestObjectState& QuestLogic::objectState(const char* quest, const char* object)
{
    const QuestData::Found found = objectStates_.findOrAdd(quest, object);
    // Only a new record is applied here, so its starting action reaches the model once; later
    // lookups leave the world alone.
    if (found.created) {
        applyObjectAction(FIELD_STATE, *found.state);
        applyObjectAction(FIELD_TAG, *found.state);
        applyObjectAction(FIELD_ACTION, *found.state);
    }
    return *found.state;
}

QuestObjectState& QuestLogic::currentObjectState(const char* object)
{
    return objectState(name(), object);
}

bool QuestLogic::defined(const char* quest, const char* object) const
{
    // Uses find, not findOrAdd, so that asking neither makes a record nor switches a model's
    // items.
    return objectStates_.find(quest, object) != nullptr;
}

void QuestLogic::setState(const char* quest, const char* object, int32_t state)
{
    objectState(quest, object).state = state;
}

void QuestLogic::setTag(const char* quest, const char* object, int32_t tag)
{
    objectState(quest, object).tag = tag;
}

void QuestLogic::setAction(const char* quest, const char* object, int32_t action)
{
    // The action is stored before it is applied because applyObjectAction reads it from the
    // record. A record made here is applied twice: first with its starting action, then with the
    // new one.
    QuestObjectState& state = objectState(quest, object);
    state.action = action;
    applyObjectAction(FIELD_ACTION, state);
}

void QuestLogic::setMode(const char* quest, const char* object, const char* mode)
{
    QuestObjectState& state = objectState(quest, object);
    // Clears the whole buffer first, as the copy brings no terminator: "on" written over "locked"
    // would otherwise read "oncked". At most size - 1 bytes are copied, so the last stays zero.
    std::memset(state.mode, 0, sizeof(state.mode));
    const std::string_view text = listNameView(mode);
    std::memcpy(state.mode, text.data(), std::min(text.size(), sizeof(state.mode) - 1));
}

void QuestLogic::setNumber(const char* quest, const char* object, int32_t index, float value)
{
    // Checked before the lookup, so a bad index makes no record and can't write outside the three
    // numbers.
    if (!validNumberIndex(index)) {
        logger().scriptError("Can't set quest number: Invalid number index [%i] for quest [%s] object [%s]", index,
                             listNameView(quest).data(), listNameView(object).data());
        return;
    }
    objectState(quest, object).number[index] = value;
}

float QuestLogic::getNumber(const char* quest, const char* object, int32_t index)
{
    if (!validNumberIndex(index)) {
        logger().scriptError("Can't get quest number: Invalid number index [%i] for quest [%s] object [%s]", index,
                             listNameView(quest).data(), listNameView(object).data());
        return 0.0f;
    }
    // Reading is not passive: a valid index makes and applies the record when it is missing.
    return objectState(quest, object).number[index];
}

void QuestLogic::applyObjectAction(int32_t field, const QuestObjectState& state)
{
    if (field != FIELD_ACTION || !host_)
        return;
    if (std::strncmp(state.object, SCRIPT_KEY_PREFIX, sizeof(SCRIPT_KEY_PREFIX) - 1) == 0)
        return;
    // "model:item"; a colon in the first place does not split.
    char model[NAME_CAPACITY] = {};
    const char* item = nullptr;
    // "door:lock" gives model "door" and item "lock", and "a:b:c" splits at its first colon into
    // "a" and "b:c". The test for an empty key keeps the search from starting past the terminator.
    const char* colon = state.object[0] != '\0' ? std::strchr(state.object + 1, ':') : nullptr;
    if (colon) {
        std::memcpy(model, state.object, static_cast<size_t>(colon - state.object));
        item = colon + 1;
    } else {
        std::memcpy(model, state.object, sizeof(model));
    }
    QuestActionItems* items = host_->actionItems(model);
    if (!items)
        return;
    const bool on = state.action >= 0;
    // A found item is switched alone. A key without an item, with an empty one ("door:") or with
    // one the model lacks goes on to the loop below and switches all the model's items.
    if (item && *item) {
        const int32_t found = findItem(*items, item);
        if (found >= 0) {
            items->setEnabled(found, on);
            return;
        }
    }
    for (int32_t i = 0; i < items->count(); ++i)
        items->setEnabled(i, on);
}

void QuestLogic::applyToObject(const QuestData::Table& table, const char* model)
{
    const auto apply = [this](const QuestObjectState& state) {
        applyObjectAction(FIELD_STATE, state);
        applyObjectAction(FIELD_TAG, state);
        applyObjectAction(FIELD_ACTION, state);
    };
    char own[NAME_CAPACITY];
    copyString128(own, listNameView(model));
    const int32_t count = table.list.count();
    int32_t at = QuestData::lowerBound(table, own);
    // The model's own record goes first because it switches all the items; the item records
    // applied after it then set their items one by one. In the other order it would undo them.
    if (at < count && std::strcmp(table.list[at].object, own) == 0)
        apply(table.list[at]);
    // The records of the model's items follow in name order.
    char prefix[NAME_CAPACITY + 1] = {};
    const size_t length = std::strlen(own);
    std::memcpy(prefix, own, length);
    prefix[length] = ':';
    // A second search is needed because other names can sort between the two: "door2" comes after
    // "door" but before "door:lock", since '2' is below ':'.
    for (at = QuestData::lowerBound(table, prefix); at < count; ++at) {
        // The compared length includes the colon, so "door:" matches "door:lock" but not
        // "doors:lock". In a sorted list the first mismatch ends the run.
        if (std::strncmp(table.list[at].object, prefix, length + 1) != 0)
            break;
        apply(table.list[at]);
    }
}

void QuestLogic::applyToObject(const char* model)
{
    applyToObject(objectStates_.table(name()), model);
}

void QuestLogic::applyTable(const QuestData::Table& table)
{
    // Name order puts "door" before "door:lock", so here too an item's record has the last word
    // over its model's.
    for (const QuestObjectState& state : table.list) {
        applyObjectAction(FIELD_STATE, state);
        applyObjectAction(FIELD_TAG, state);
        applyObjectAction(FIELD_ACTION, state);
    }
}

} // namespace kv
