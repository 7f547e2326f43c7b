// The quest stack: pending quest commands, last in first out, each run in
// exchange for one run request, so that the scripts set the pace of a
// sequence (a command that asks for the next run at once keeps it going; one
// that asks later holds it across frames). Beside it, named backup functions:
// groups of commands set aside and put back, or recorded while they run.
#pragma once

#include "story/QuestCall.h"

#include <cstdint>
#include <vector>

namespace kv {

class DataStream;

// One pending command.
struct QuestFunctionEntry {
    // 0 starts a group; anything else chains the entry to the one below.
    int32_t chain = 0;
    QuestCall call;
    // The object the command concerns; empty for event commands.
    QuestLongName object;
    // The event or action (as found, with its "=mode") that pushed it.
    QuestLongName origin;
};

// A named group of entries set aside.
struct QuestBackupFunction {
    QuestLongName name;
    std::vector<QuestFunctionEntry> entries;
};

// What the stack asks of the runtime that owns it.
class QuestStackOwner {
public:
    virtual ~QuestStackOwner() = default;
    // Runs one command (never in test mode); false when its script function
    // does not exist.
    virtual bool runStackCall(const QuestCall& call, bool global) = 0;
    // The engine's quest_log debug bit.
    virtual bool questLogEnabled() const = 0;
    // The quest debug flag and quest_log both set.
    virtual bool questTraceEnabled() const = 0;
};

class QuestLogicStack {
public:
    static constexpr int32_t FLAG_EXECUTING = 0x4;
    static constexpr int32_t FLAG_POPPING = 0x8;

    explicit QuestLogicStack(QuestStackOwner& owner) : owner_(&owner) {}

    // A run request, then execution; false while a pass runs (the request
    // feeds that pass).
    bool run(bool global);
    // Runs pending commands, one per request, until the requests or the
    // entries run out or a reserved name ends the pass. Re-reads the stack
    // every turn: a command's script may push, pop, select a quest, run,
    // save, load or start a new game. False when nothing could start.
    bool execute(bool global);

    // Appends an entry on top: `name` (63 characters), two arguments, an
    // empty third, the object and origin of the current entry, `chain`.
    void push(const char* name, const char* first, const char* second, int32_t chain);
    // Appends an entry as given on top.
    void pushEntry(const QuestFunctionEntry& entry) { entries_.push_back(entry); }

    // Moves the top group into the backup function `name` (replacing one of
    // that name), the former top first: a chain-0 top alone, else the
    // chained entries down to and including the first chain 0 (or all). An
    // empty stack gives an empty backup.
    bool popFunction(const char* name);
    // Puts the backup function `name` back on top and deletes it.
    bool pushFunction(const char* name);
    bool hasFunction(const char* name) const { return findBackup(name) >= 0; }
    // True when `name` was inserted, false when it was there.
    bool addTarget(const char* name);
    void clearTargets() { targets_.clear(); }
    // Appends a copy of `entry` to the backup function of every target,
    // making the function when missing.
    void recordToTargets(const QuestFunctionEntry& entry);

    bool empty() const { return entries_.empty(); }
    int32_t pending() const { return pending_; }
    void setPending(int32_t pending) { pending_ = pending; }
    // Marks the stack as read back from a saved game.
    void noteRestored() { ++restores_; }
    int32_t flags() const { return flags_; }
    void setFlags(int32_t flags) { flags_ = flags; }
    bool executing() const { return (flags_ & FLAG_EXECUTING) != 0; }

    // Bottom first; the last is the top.
    std::vector<QuestFunctionEntry>& entries() { return entries_; }
    const std::vector<QuestFunctionEntry>& entries() const { return entries_; }
    // Sorted by name.
    std::vector<QuestBackupFunction>& backups() { return backups_; }
    const std::vector<QuestBackupFunction>& backups() const { return backups_; }
    // Sorted names of 127 characters.
    const std::vector<QuestLongName>& targets() const { return targets_; }
    // The entry being run or last run; the running context scripts read and
    // rule tests overwrite.
    QuestFunctionEntry& current() { return current_; }
    const QuestFunctionEntry& current() const { return current_; }

    // Deletes every backup function; entries, requests and targets stay.
    void clearBackups() { backups_.clear(); }
    // New game: frees the entries, the backups and the current entry's
    // arguments; requests, flags and targets stay.
    void clear();

    // The saved form: requests, flags, entries, backups, current entry (not
    // the targets). Bytes moved or the first negative result.
    [[nodiscard]] int32_t write(DataStream& out) const;
    [[nodiscard]] int32_t read(DataStream& in);

private:
    // The index of the backup function `name`, or -1.
    int32_t findBackup(const char* name) const;
    // The backup function `name`, made empty at its sorted place when missing.
    QuestBackupFunction& findOrAddBackup(const char* name);

    QuestStackOwner* owner_;
    int32_t pending_ = 0;
    int32_t flags_ = 0;
    // Counts the records read into the stack: a command that loads a game
    // leaves the loaded requests as they were saved.
    uint32_t restores_ = 0;
    std::vector<QuestFunctionEntry> entries_;
    std::vector<QuestBackupFunction> backups_;
    std::vector<QuestLongName> targets_;
    QuestFunctionEntry current_;
};

} // namespace kv
