// The work of every resource manager, whatever its data class: one entry per
// name in an array sorted by name (bytes compared as unsigned, case
// counts), found by binary search; loading, allocation and release passes
// with their progress reports; and a sweep that unloads, a few entries per
// second of real time, the resources nobody uses any more.
//
// KvResourceManager binds this to a data class and its header reader.
#pragma once

#include "core/resource/ResourceEntry.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace kv {

class ResourceManagerCore {
public:
    static constexpr int32_t MAX_SWEEP_VISITS = 50;

    ResourceManagerCore(ResourceContext& context, const ResourceTypeDescriptor& type,
                        ResourceSlot::Readers readers, int32_t releaseStage, int32_t allocateStage);
    // Releases and deletes every entry.
    virtual ~ResourceManagerCore();
    ResourceManagerCore(const ResourceManagerCore&) = delete;
    ResourceManagerCore& operator=(const ResourceManagerCore&) = delete;

    // The entry of that name, created at its sorted place when missing (a
    // missing header file reported when `report` holds). Null, logged, for a
    // name of more than 127 characters or with a NUL in it.
    ResourceEntry* findOrCreate(std::string_view name, bool report);
    // The entry of that name, or null.
    ResourceEntry* find(std::string_view name) const;

    // Loads and allocates every entry that has owners, reporting the
    // allocation stage after each. True when every entry and afterAllocate
    // succeeded.
    [[nodiscard]] bool allocateReferenced();
    // Frees the device objects and data of every entry.
    void deallocateAll();
    // Releases the allocated entries that lost their owners.
    void releaseUnreferenced();
    // Once per frame: each second of real time, looks at a quarter of the
    // entries (at most MAX_SWEEP_VISITS) in turn and unloads those without
    // owners.
    void sweep();
    // Periodic upkeep of every entry whose data is loaded.
    void refreshLoaded();
    // Releases and deletes every entry.
    void clear();

    int32_t count() const { return static_cast<int32_t>(entries_.size()); }
    ResourceEntry& entryAt(int32_t index) { return *entries_[static_cast<size_t>(index)]; }
    const ResourceEntry& entryAt(int32_t index) const { return *entries_[static_cast<size_t>(index)]; }

    const ResourceTypeDescriptor& type() const { return type_; }
    ResourceContext& context() const { return context_; }
    bool allocated() const { return allocated_; }
    int32_t sweepCursor() const { return sweepCursor_; }
    double sweepTimer() const { return sweepTimer_; }
    // The sweep phase; a manager starts at a random one in [0, 1].
    void setSweepTimer(double seconds) { sweepTimer_ = seconds; }

protected:
    // The last step of a successful allocation pass.
    [[nodiscard]] virtual bool afterAllocate() { return true; }
    // The last step of deallocateAll.
    virtual void afterDeallocate() {}

private:
    // Index of the first entry whose name is not below `name`.
    size_t lowerBound(std::string_view name) const;
    void reportStep(int32_t stage, int32_t done, int32_t total) const;

    ResourceContext& context_;
    const ResourceTypeDescriptor& type_;
    ResourceSlot::Readers readers_;
    int32_t releaseStage_;
    int32_t allocateStage_;
    std::vector<std::unique_ptr<ResourceEntry>> entries_;
    int32_t sweepCursor_ = 0;
    double sweepTimer_ = 0.0;
    bool allocated_ = false;
};

} // namespace kv
