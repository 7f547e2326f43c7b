// The quest runtime's saved record: the runtime's flags and current quest
// name, the stack (requests, flags, entries, backup functions, the current
// entry; never the targets) and every quest's object table.
//
// Reading treats the record as outside input: a count that is negative or
// more than the bytes left could hold, a name longer than its field, or lists
// out of their name order refuse the record (-1) and leave the runtime as it
// was. A whole record replaces the runtime at once; the stack's executing and
// popping flags keep their live values, since a game may be loaded from
// inside a running command whose pass still owns them.
#include "story/QuestLogic.h"

#include "core/log/Logger.h"
#include "core/stream/DataStream.h"
#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"
#include "core/util/StringUtils.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace kv {

namespace {

constexpr const char* STACK_RECORD = "quest stack record";
constexpr const char* TABLES_RECORD = "quest object tables record";
constexpr const char* LOGIC_RECORD = "quest record";

// The fewest bytes each stored element takes, for checking counts against
// what is left of the stream.
constexpr int32_t MIN_ENTRY_SIZE = 4 + QuestCall::MIN_STORED_SIZE + 1 + 1;
constexpr int32_t MIN_BACKUP_SIZE = 2 + 4;
constexpr int32_t MIN_TABLE_SIZE = 1 + 4;
constexpr int32_t MIN_STATE_SIZE = 2 + 2 + 3 * 4 + 3 * 4;
static_assert(MIN_ENTRY_SIZE == 13 && MIN_STATE_SIZE == 28, "stored element sizes");

constexpr size_t LONG_NAME_MAX = QuestLongName::MAX_LENGTH;
constexpr size_t MODE_MAX = QuestObjectState::MODE_CAPACITY - 1;
static_assert(QuestObjectState::OBJECT_CAPACITY - 1 == LONG_NAME_MAX, "object names fill a long name");

// The stack flags that belong to a running pass, not to the saved game.
constexpr int32_t LIVE_STACK_FLAGS = QuestLogicStack::FLAG_EXECUTING | QuestLogicStack::FLAG_POPPING;

int32_t refuse(const char* record, const char* what, const char* name)
{
    logger().error("Can't read %s: %s [%s]", record, what, name);
    return -1;
}

// A uint16 length and that many bytes; -1 (logged) for a length above
// `maxLength`. The text ends at its first NUL, as in a name buffer.
int32_t readText16(DataStream& stream, const char* record, size_t maxLength, std::string& out)
{
    uint16_t length = 0;
    const int32_t head = readQuestBytes(stream, &length, 2);
    if (head < 0)
        return head;
    if (length > maxLength) {
        logger().error("Can't read %s: name of %d characters is longer than %d", record, static_cast<int32_t>(length),
                       static_cast<int32_t>(maxLength));
        return -1;
    }
    char buffer[LONG_NAME_MAX + 1] = {};
    const int32_t body = readQuestBytes(stream, buffer, length);
    if (body < 0)
        return body;
    out.assign(buffer);
    return head + body;
}

void writeText16(FieldWriter& out, std::string_view text)
{
    const auto length = static_cast<uint16_t>(text.size());
    out(length).bytes(text.data(), length);
}

void writeText8(FieldWriter& out, std::string_view text)
{
    out.part([text](DataStream& stream) { return writeQuestText8(stream, text); });
}

std::string_view fieldView(const char* field, size_t capacity)
{
    return {field, ::strnlen(field, capacity - 1)};
}

void writeEntry(FieldWriter& out, const QuestFunctionEntry& entry)
{
    out(entry.chain).part([&entry](DataStream& stream) { return writeQuestCall(stream, entry.call); });
    writeText8(out, entry.object.view());
    writeText8(out, entry.origin.view());
}

void writeEntries(FieldWriter& out, const std::vector<QuestFunctionEntry>& entries)
{
    out(static_cast<int32_t>(entries.size()));
    for (const QuestFunctionEntry& entry : entries)
        writeEntry(out, entry);
}

void readEntry(FieldReader& in, QuestFunctionEntry& entry)
{
    std::string object;
    std::string origin;
    in(entry.chain)
        .part([&entry](DataStream& stream) { return readQuestCall(stream, entry.call); })
        .part([&object](DataStream& stream) { return readQuestText8(stream, LONG_NAME_MAX, object); })
        .part([&origin](DataStream& stream) { return readQuestText8(stream, LONG_NAME_MAX, origin); });
    entry.object.assign(object);
    entry.origin.assign(origin);
}

void readEntries(FieldReader& in, std::vector<QuestFunctionEntry>& entries)
{
    int32_t count = 0;
    in.count(count, MIN_ENTRY_SIZE);
    if (in.failed())
        return;
    std::vector<QuestFunctionEntry> read(static_cast<size_t>(count));
    for (QuestFunctionEntry& entry : read) {
        readEntry(in, entry);
        if (in.failed())
            return;
    }
    entries = std::move(read);
}

void writeState(FieldWriter& out, const QuestObjectState& state)
{
    writeText16(out, fieldView(state.object, QuestObjectState::OBJECT_CAPACITY));
    writeText16(out, fieldView(state.mode, QuestObjectState::MODE_CAPACITY));
    out(state.state)(state.tag)(state.action)(state.number[0])(state.number[1])(state.number[2]);
}

void readState(FieldReader& in, QuestObjectState& state)
{
    std::string object;
    std::string mode;
    in.part([&object](DataStream& stream) { return readText16(stream, TABLES_RECORD, LONG_NAME_MAX, object); })
        .part([&mode](DataStream& stream) { return readText16(stream, TABLES_RECORD, MODE_MAX, mode); });
    in(state.state)(state.tag)(state.action)(state.number[0])(state.number[1])(state.number[2]);
    if (in.failed())
        return;
    copyString128(state.object, object);
    std::memset(state.mode, 0, sizeof(state.mode));
    std::memcpy(state.mode, mode.data(), mode.size());
}

} // namespace

int32_t QuestLogicStack::write(DataStream& out) const
{
    FieldWriter fields(out);
    fields(pending_)(flags_);
    writeEntries(fields, entries_);
    fields(static_cast<int32_t>(backups_.size()));
    for (const QuestBackupFunction& backup : backups_) {
        writeText16(fields, backup.name.view());
        writeEntries(fields, backup.entries);
    }
    writeEntry(fields, current_);
    return fields.result();
}

int32_t QuestLogicStack::read(DataStream& in)
{
    FieldReader fields(in, STACK_RECORD);
    int32_t pending = 0;
    int32_t flags = 0;
    std::vector<QuestFunctionEntry> entries;
    fields(pending)(flags);
    readEntries(fields, entries);
    int32_t backupCount = 0;
    fields.count(backupCount, MIN_BACKUP_SIZE);
    if (fields.failed())
        return fields.result();
    std::vector<QuestBackupFunction> backups(static_cast<size_t>(backupCount));
    for (QuestBackupFunction& backup : backups) {
        std::string name;
        fields.part([&name](DataStream& stream) { return readText16(stream, STACK_RECORD, LONG_NAME_MAX, name); });
        readEntries(fields, backup.entries);
        if (fields.failed())
            return fields.result();
        backup.name.assign(name);
        // The backups are found by binary search: they must come in name order.
        if (&backup != &backups.front() && (&backup - 1)->name.compare(backup.name.view()) >= 0)
            return refuse(STACK_RECORD, "backup function out of name order", backup.name.c_str());
    }
    QuestFunctionEntry current;
    readEntry(fields, current);
    if (fields.failed())
        return fields.result();

    pending_ = pending;
    flags_ = (flags & ~LIVE_STACK_FLAGS) | (flags_ & LIVE_STACK_FLAGS);
    noteRestored();
    entries_ = std::move(entries);
    backups_ = std::move(backups);
    current_ = std::move(current);
    return fields.result();
}

int32_t QuestData::write(DataStream& out) const
{
    FieldWriter fields(out);
    fields(static_cast<int32_t>(tables_.entries().size()));
    for (const Table& table : tables_.entries()) {
        writeText8(fields, fieldView(table.name, NAME_CAPACITY));
        fields(table.list.count());
        for (const QuestObjectState& state : table.list)
            writeState(fields, state);
    }
    return fields.result();
}

int32_t QuestData::read(DataStream& in)
{
    FieldReader fields(in, TABLES_RECORD);
    int32_t tableCount = 0;
    fields.count(tableCount, MIN_TABLE_SIZE);
    NamedListTable<QuestObjectState> tables;
    for (int32_t t = 0; t < tableCount && !fields.failed(); ++t) {
        std::string name;
        int32_t stateCount = 0;
        fields.part([&name](DataStream& stream) { return readQuestText8(stream, LONG_NAME_MAX, name); })
            .count(stateCount, MIN_STATE_SIZE);
        if (fields.failed())
            break;
        // Tables and records are found by binary search: each list must come
        // in name order, without repeats.
        if (!tables.entries().empty() && name.compare(tables.entries().back().name) <= 0)
            return refuse(TABLES_RECORD, "quest table out of name order", name.c_str());
        DynArray<QuestObjectState> states;
        if (!states.reserve(stateCount))
            return refuse(TABLES_RECORD, "no memory for the records of quest", name.c_str());
        for (int32_t s = 0; s < stateCount; ++s) {
            QuestObjectState state;
            readState(fields, state);
            if (fields.failed())
                return fields.result();
            if (s > 0 && std::strcmp(states[s - 1].object, state.object) >= 0)
                return refuse(TABLES_RECORD, "object record out of name order", state.object);
            if (!states.append(state))
                return refuse(TABLES_RECORD, "no memory for the records of quest", name.c_str());
        }
        tables.findOrAdd(name.c_str()).list = std::move(states);
    }
    if (fields.failed())
        return fields.result();
    tables_ = std::move(tables);
    return fields.result();
}

int32_t QuestLogic::write(DataStream& out) const
{
    FieldWriter fields(out);
    fields(flags_);
    writeText8(fields, current_.name.view());
    fields.record(stack_).record(objectStates_);
    return fields.result();
}

int32_t QuestLogic::read(DataStream& in)
{
    // The whole record is read aside first, so a refused one changes nothing.
    FieldReader fields(in, LOGIC_RECORD);
    int32_t flags = 0;
    std::string name;
    QuestLogicStack stack(*this);
    QuestData objectStates;
    fields(flags)
        .part([&name](DataStream& stream) { return readQuestText8(stream, LONG_NAME_MAX, name); })
        .record(stack)
        .record(objectStates);
    if (fields.failed()) {
        logger().questError("Can't restore quests: the saved quest record is damaged (%d)", fields.result());
        return fields.result();
    }

    // The runtime as a new game leaves it, then the saved parts in place of
    // the emptied ones. The targets are not saved: they come back empty.
    clear();
    flags_ = flags;
    stack_.setPending(stack.pending());
    stack_.setFlags((stack.flags() & ~LIVE_STACK_FLAGS) | (stack_.flags() & LIVE_STACK_FLAGS));
    stack_.entries() = std::move(stack.entries());
    stack_.backups() = std::move(stack.backups());
    stack_.current() = std::move(stack.current());
    stack_.clearTargets();
    stack_.noteRestored();
    objectStates_ = std::move(objectStates);

    // The records are not applied here: models apply theirs when the
    // restored scene places them.
    if (!buildContext(name.c_str())) {
        logger().questError("Can't restore quest [%s]: NOT FOUND", name.c_str());
        return 1;
    }
    return fields.result();
}

} // namespace kv
