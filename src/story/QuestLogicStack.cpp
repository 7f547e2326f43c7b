/*
 * Holds the pushed commands and runs them from the back, normally one for each run request. run
 * counts a request and starts a pass unless one is going; execute moves the top entry into
 * current_, records it for the targets and has the owner call its script. That script may push,
 * pop, clear or restore this same stack, so the pass looks at the entries and requests afresh
 * after each call. popFunction moves entries into a named backup and pushFunction moves them back.
 * Backups and targets stay sorted by name, as their searches need.
 */
#include "story/QuestLogicStack.h"

#include "core/container/NamedList.h"
#include "core/log/Logger.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

namespace kv {

namespace {

// The one reserved command name: it ends the current pass after running.
constexpr const char* QUEST_RESERVED_NAMES[] = {"call"};

bool isReservedName(const char* name)
{
    return std::any_of(std::begin(QUEST_RESERVED_NAMES), std::end(QUEST_RESERVED_NAMES),
                       [name](const char* reserved) { return std::strcmp(name, reserved) == 0; });
}

} // namespace

bool QuestLogicStack::run(bool global)
{
    if (owner_->questTraceEnabled())
        logger().scriptInfo("Q:run(%i cmds, %i commands on stack);", pending_, static_cast<int32_t>(entries_.size()));
    // A restored count may already stand at the top; it stays there.
    if (pending_ < std::numeric_limits<int32_t>::max())
        ++pending_;
    // The request is counted before this check, so a command that calls run during a pass does not
    // lose it: the count goes from 1 to 2, falls to 1 when the command returns, and the outer loop
    // runs the next entry.
    if (executing())
        return false;
    return execute(global);
}

bool QuestLogicStack::execute(bool global)
{
    if (pending_ <= 0 || executing())
        return false;
    flags_ |= FLAG_EXECUTING;
    while (pending_ > 0) {
        // Requests do not wait for later pushes: with 3 requests and one command, the command runs
        // and the other 2 are dropped.
        if (entries_.empty()) {
            pending_ = 0;
            break;
        }
        current_ = std::move(entries_.back());
        entries_.pop_back();
        // Recorded before the call, so the targets also get commands whose function turns out to
        // be missing.
        recordToTargets(current_);
        // The command's script may overwrite the current entry (rule tests)
        // or empty the stack; only this copy is read after the call.
        const QuestCall call = current_.call;
        // Compared after the call to see whether the script changed the requests. With one
        // request, a missing function on top leaves the count at 1 and the entry below it runs in
        // the same pass.
        const int32_t noted = pending_;
        const uint32_t restoresBefore = restores_;
        const bool ran = owner_->runStackCall(call, global);
        if (!ran)
            logger().questError("------------------------------- QUEST CRITICAL ERROR "
                                "-----------------------------(%s)----",
                                call.name.c_str());
        // A command that loaded a game ends the pass: the requests and the
        // stack are the loaded game's, left as saved for the next frame.
        if (restores_ != restoresBefore)
            break;
        // A missing function uses no request, unless its own script made one.
        if ((ran || pending_ != noted) && pending_ > 0)
            --pending_;
        // Requests that are left stay counted and are taken up by a later execute.
        if (isReservedName(call.name.c_str()))
            break;
    }
    flags_ &= ~FLAG_EXECUTING;
    return true;
}

void QuestLogicStack::push(const char* name, const char* first, const char* second, int32_t chain)
{
    QuestFunctionEntry entry;
    entry.chain = chain;
    entry.call.name.assign(listNameView(name));
    entry.call.args[0] = listNameView(first);
    entry.call.args[1] = listNameView(second);
    // Object and origin come from the current entry, so commands pushed by a script go on acting
    // for the object it was run for.
    entry.object = current_.object;
    entry.origin = current_.origin;
    entries_.push_back(std::move(entry));
}

bool QuestLogicStack::popFunction(const char* name)
{
    const char* shown = name ? name : "";
    if ((flags_ & FLAG_POPPING) != 0)
        return logger().error("Can't pop function [%s] : Wait until current pop gone done", shown);
    flags_ |= FLAG_POPPING;
    const bool questLog = owner_->questLogEnabled();
    // An old backup of this name goes first; otherwise the popped entries would be added behind
    // its own.
    const int32_t old = findBackup(name);
    if (old >= 0) {
        if (questLog)
            logger().info("Discard old function [%s]: Already in backup functions repository", shown);
        backups_.erase(backups_.begin() + old);
    }
    QuestBackupFunction* backup = nullptr;
    try {
        backup = &findOrAddBackup(name);
    } catch (const std::bad_alloc&) {
        // The flag has to be cleared on this way out too, or each later pop would be refused.
        flags_ &= ~FLAG_POPPING;
        return logger().error("Failed pop function");
    }
    // The backup made above stays, empty, so a later pushFunction of this name succeeds and pushes
    // nothing.
    if (entries_.empty()) {
        if (questLog)
            logger().questInfo("Warning: Can't pop commands [%s]: Stack is empty (create zero function backup)", shown);
    } else {
        int32_t chain = 0;
        // Moves entries until one with chain 0 has been moved or the stack is empty. With chains
        // 2, 1, 0, 5 from the top, three entries move and the 5 stays. The backup lists them top
        // first.
        do {
            QuestFunctionEntry& top = entries_.back();
            if (questLog)
                logger().questInfo("POP quest function %s(%s,%s,%s)", top.call.name.c_str(), top.call.arg(0),
                                   top.call.arg(1), top.call.arg(2));
            chain = top.chain;
            backup->entries.push_back(std::move(top));
            entries_.pop_back();
        } while (chain != 0 && !entries_.empty());
    }
    flags_ &= ~FLAG_POPPING;
    return true;
}

bool QuestLogicStack::pushFunction(const char* name)
{
    const int32_t found = findBackup(name);
    if (found < 0)
        return logger().error("Can't push quest stack function [%s]: backup functions repository lookup failed",
                              name ? name : "");
    // Taken out of the list before it is pushed, so a backup serves once: a second push of the
    // same name fails until it is made again.
    QuestBackupFunction backup = std::move(backups_[static_cast<size_t>(found)]);
    backups_.erase(backups_.begin() + found);
    const bool questLog = owner_->questLogEnabled();
    // Backups hold the entry to run first at the front, so they are pushed from the end: A, B, C
    // goes back as C, B, A and leaves A on top.
    for (auto entry = backup.entries.rbegin(); entry != backup.entries.rend(); ++entry) {
        if (questLog)
            logger().questInfo("PUSH quest function %s(%s,%s,%s)", entry->call.name.c_str(), entry->call.arg(0),
                               entry->call.arg(1), entry->call.arg(2));
        entries_.push_back(std::move(*entry));
    }
    return true;
}

bool QuestLogicStack::addTarget(const char* name)
{
    QuestLongName wanted;
    wanted.assign(listNameView(name));
    const NamePosition position
        = findNamePosition(targets_.size(), wanted.c_str(), [this](size_t i) { return targets_[i].c_str(); });
    if (position.found)
        return false;
    // Inserting at the position the search gave keeps the targets sorted.
    const auto at = targets_.begin() + static_cast<std::ptrdiff_t>(position.index);
    targets_.insert(at, wanted);
    return true;
}

void QuestLogicStack::recordToTargets(const QuestFunctionEntry& entry)
{
    // Each target's backup gets its own copy, appended in the order of running, so pushFunction
    // later replays the commands in that order.
    for (const auto& target : targets_)
        findOrAddBackup(target.c_str()).entries.push_back(entry);
}

void QuestLogicStack::clear()
{
    entries_.clear();
    entries_.shrink_to_fit();
    backups_.clear();
    backups_.shrink_to_fit();
    // Swapping with an empty string also gives up the argument's buffer. The current entry's name,
    // object and origin stay.
    for (std::string& argument : current_.call.args)
        std::string().swap(argument);
}

int32_t QuestLogicStack::findBackup(const char* name) const
{
    QuestLongName key;
    // The name passes through the same fixed-size type as the stored ones, so both sides compare
    // in the same form.
    key.assign(listNameView(name));
    const NamePosition position
        = findNamePosition(backups_.size(), key.c_str(), [this](size_t i) { return backups_[i].name.c_str(); });
    return position.found ? static_cast<int32_t>(position.index) : -1;
}

// The reference holds only until backups_ next gains or loses an element, so callers use it before
// any other backup is added or erased.
QuestBackupFunction& QuestLogicStack::findOrAddBackup(const char* name)
{
    QuestBackupFunction wanted;
    wanted.name.assign(listNameView(name));
    const NamePosition position
        = findNamePosition(backups_.size(), wanted.name.c_str(), [this](size_t i) { return backups_[i].name.c_str(); });
    if (position.found)
        return backups_[position.index];
    return *backups_.insert(backups_.begin() + static_cast<std::ptrdiff_t>(position.index), std::move(wanted));
}

} // namespace kv
