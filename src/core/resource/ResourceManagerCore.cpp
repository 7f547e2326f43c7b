/*
 * Keeps a manager's entries sorted by name and drives their slots through loading, allocation and
 * release. The owner lists steer the passes: allocateReferenced works on entries with owners,
 * while releaseUnreferenced and sweep unload those without. Unloading leaves the entry in the
 * array; only clear deletes entries. Lookup and insertion both rely on the order that lowerBound
 * searches by, and the sweep carries its timer and cursor from one call to the next.
 */
#include "core/resource/ResourceManagerCore.h"

#include "core/log/Logger.h"
#include "core/time/TimeCore.h"
#include "core/util/Random.h"

#include <algorithm>

namespace kv {

ResourceManagerCore::ResourceManagerCore(ResourceContext& context, const ResourceTypeDescriptor& type,
                                         ResourceSlot::Readers readers, int32_t releaseStage,
                                         int32_t allocateStage)
    : context_(context), type_(type), readers_(readers), releaseStage_(releaseStage), allocateStage_(allocateStage),
      // A random phase keeps the managers from sweeping in the same frame.
      sweepTimer_(randomUnit())
{
}

ResourceManagerCore::~ResourceManagerCore()
{
    clear();
}

// With entries a, c and d, the name b gives 1, the place to insert it. A name above all others
// gives the entry count, so callers must check the index before they use it.
size_t ResourceManagerCore::lowerBound(std::string_view name) const
{
    const auto at = std::lower_bound(entries_.begin(), entries_.end(), name,
                                     [](const std::unique_ptr<ResourceEntry>& entry, std::string_view key) {
                                         return entry->slot().nameView() < key;
                                     });
    return static_cast<size_t>(at - entries_.begin());
}

ResourceEntry* ResourceManagerCore::find(std::string_view name) const
{
    const size_t at = lowerBound(name);
    if (at < entries_.size() && entries_[at]->slot().nameView() == name)
        return entries_[at].get();
    return nullptr;
}

ResourceEntry* ResourceManagerCore::findOrCreate(std::string_view name, bool report)
{
    if (name.size() > ResourceSlot::MAX_NAME_LENGTH || name.find('\0') != std::string_view::npos) {
        // The logged name stops at its NUL or at the length limit, whichever comes first; without
        // a NUL, find gives npos and the limit wins.
        const std::string shown(name.substr(0, std::min(name.find('\0'), ResourceSlot::MAX_NAME_LENGTH)));
        logger().resourceError("Can't create %s [%s...]: the name is longer than %i characters or holds a NUL",
                               type_.title, shown.c_str(), static_cast<int>(ResourceSlot::MAX_NAME_LENGTH));
        return nullptr;
    }
    const size_t at = lowerBound(name);
    if (at < entries_.size() && entries_[at]->slot().nameView() == name)
        return entries_[at].get();
    auto entry = std::make_unique<ResourceEntry>(context_, type_, readers_);
    entry->slot().create(name, report);
    ResourceEntry* const created = entry.get();
    // Inserting at the searched index keeps the array sorted. Only the owning pointers move, so
    // entry pointers handed out earlier stay valid until clear, but indices may shift.
    entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(at), std::move(entry));
    return created;
}

// The step's index is passed as done, so a pass over four entries reports 0, 0.25, 0.5 and 0.75,
// and the pass itself adds the closing 1. The calls come from inside the loops, so total is not 0
// here.
void ResourceManagerCore::reportStep(int32_t stage, int32_t done, int32_t total) const
{
    if (stage == NO_PROGRESS_STAGE)
        context_.setProgress(IDLE_PROGRESS_STAGE, 0.0f);
    else
        context_.setProgress(stage, static_cast<float>(done) / static_cast<float>(total));
}

bool ResourceManagerCore::allocateReferenced()
{
    // Collected before any loading, so that the total for the progress fraction is known from the
    // start.
    std::vector<ResourceEntry*> pending;
    for (const auto& entry : entries_) {
        if (entry->hasOwners() && !entry->slot().has(SLOT_ALLOCATED))
            pending.push_back(entry.get());
    }
    const int32_t total = static_cast<int32_t>(pending.size());
    bool succeeded = true;
    for (int32_t done = 0; done < total; ++done) {
        ResourceSlot& slot = pending[static_cast<size_t>(done)]->slot();
        // Tested left to right: an unavailable resource fails at once, and a missing header is
        // read before allocation. A failure is logged and the pass goes on to the remaining
        // entries.
        const bool ready = !slot.has(SLOT_UNAVAILABLE) && (slot.has(SLOT_HEADER) || slot.loadHeader(nullptr)) &&
                           slot.allocate();
        if (!ready) {
            logger().resourceError("Can't allocate %s resource [%s]", type_.title, slot.name());
            succeeded = false;
        }
        reportStep(allocateStage_, done, total);
    }
    if (allocateStage_ != NO_PROGRESS_STAGE)
        context_.setProgress(allocateStage_, 1.0f);
    // One failed entry is enough to skip afterAllocate and leave the manager marked as not
    // allocated.
    allocated_ = succeeded && afterAllocate();
    return allocated_;
}

void ResourceManagerCore::deallocateAll()
{
    for (const auto& entry : entries_) {
        if (entry->slot().has(SLOT_ALLOCATED))
            entry->slot().deallocate();
        context_.setProgress(IDLE_PROGRESS_STAGE, 0.0f);
    }
    allocated_ = false;
    afterDeallocate();
}

void ResourceManagerCore::releaseUnreferenced()
{
    // Cleared even when no entry is released; only a successful allocateReferenced sets it again.
    allocated_ = false;
    std::vector<ResourceEntry*> unused;
    for (const auto& entry : entries_) {
        // An entry with just its header loaded is not picked here; sweep unloads those.
        if (!entry->hasOwners() && entry->slot().has(SLOT_ALLOCATED))
            unused.push_back(entry.get());
    }
    const int32_t total = static_cast<int32_t>(unused.size());
    for (int32_t done = 0; done < total; ++done) {
        unused[static_cast<size_t>(done)]->slot().release();
        reportStep(releaseStage_, done, total);
    }
    if (releaseStage_ != NO_PROGRESS_STAGE)
        context_.setProgress(releaseStage_, 1.0f);
}

void ResourceManagerCore::sweep()
{
    // Time beyond the full second is carried over: 1.25 leaves 0.25 for the next round.
    sweepTimer_ += context_.clocks.real.delta;
    if (sweepTimer_ < 1.0)
        return;
    // After a long frame the sweep starts its next second afresh.
    sweepTimer_ = sweepTimer_ > 2.0 ? 0.0 : sweepTimer_ - 1.0;
    // A quarter rounded down, plus one, so small managers still get a visit: 3 entries give 1, 10
    // give 3, and from 196 on the limit of 50 applies.
    int32_t visits = std::min(count() / 4 + 1, MAX_SWEEP_VISITS);
    while (!entries_.empty() && visits > 0) {
        // The cursor outlives the call, so successive sweeps work their way round the whole array.
        if (sweepCursor_ >= count())
            sweepCursor_ = 0;
        ResourceEntry& entry = *entries_[static_cast<size_t>(sweepCursor_)];
        --visits;
        if (!entry.hasOwners()) {
            if (entry.slot().has(SLOT_ALLOCATED))
                entry.slot().deallocate();
            // The header flag is read after the deallocation, and an entry that was loaded but
            // never allocated is released here as well.
            if (entry.slot().has(SLOT_HEADER))
                entry.slot().release();
        }
        ++sweepCursor_;
    }
    if (sweepCursor_ >= count())
        sweepCursor_ = 0;
}

void ResourceManagerCore::refreshLoaded()
{
    for (const auto& entry : entries_) {
        ResourceSlot& slot = entry->slot();
        if (slot.has(SLOT_DATA) && slot.data())
            slot.data()->refresh();
    }
}

void ResourceManagerCore::clear()
{
    for (auto& entry : entries_) {
        // An owner that still holds the entry lets go of what points into
        // the data while the data is there.
        entry->tellOwnersGone();
        entry->slot().release();
        // Deleted only after its slot was released, because the entry's destructor checks for what
        // is still loaded. A null stays in the array until the loop ends, so no lookup may run in
        // between.
        entry.reset();
    }
    entries_.clear();
    entries_.shrink_to_fit();
    sweepCursor_ = 0;
}

} // namespace kv
