// The object records of every quest: one table per quest name, sorted by
// name, each holding its records sorted by object name. A table is made on
// the first use of its quest name and lives until the next new or loaded
// game.
#pragma once

#include "core/container/NamedList.h"
#include "story/QuestObjectState.h"

#include <cstdint>

namespace kv {

class DataStream;
class QuestLogic;

class QuestData {
public:
    using Table = NamedListEntry<QuestObjectState>;

    // A record looked up or made.
    struct Found {
        QuestObjectState* state = nullptr;
        bool created = false;
    };

    // The table of `quest`, made empty when there is none.
    Table& table(const char* quest) { return tables_.findOrAdd(quest); }
    const Table* findTable(const char* quest) const { return tables_.find(quest); }
    // The record of `object` (cut to 127 characters) in the table of `quest`,
    // both made on first use with the defaults. Nothing is applied here.
    // The pointer stays valid until the next record or table is made.
    Found findOrAdd(const char* quest, const char* object);
    // The record, or null; makes nothing.
    const QuestObjectState* find(const char* quest, const char* object) const;
    // The index of the first record of `table` at or after `object` in name
    // order.
    static int32_t lowerBound(const Table& table, const char* object);

    // New game: every record back to state 0, tag 0, action -1, each applied
    // to the world through `logic`.
    void resetAllObjectStates(QuestLogic& logic);
    // Frees every table and record.
    void clear() { tables_.clear(); }

    const NamedListTable<QuestObjectState>& tables() const { return tables_; }
    NamedListTable<QuestObjectState>& tables() { return tables_; }

    // The saved form: the tables in quest-name order, their records in
    // object-name order. Bytes moved or the first negative result.
    [[nodiscard]] int32_t write(DataStream& out) const;
    [[nodiscard]] int32_t read(DataStream& in);

private:
    NamedListTable<QuestObjectState> tables_;
};

} // namespace kv
