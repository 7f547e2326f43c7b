// A model's hold on its model data resource entry. The model keeps pointers
// into the entry's data (its element records, meshes, lights), so it stays one
// of the entry's owners from creation to release: an entry with owners is
// allocated at the loading step and never unloaded by a release pass or the
// idle sweep while the model shows it. The owner's pushed bit lives in this
// object's own flag word, apart from the model's flag words.
//
// Only a clear of the whole manager deletes an entry that still has owners;
// the hold then forgets the entry and tells its model, which lets go of what
// it made in the data while the data is still there.
#pragma once

#include "core/resource/ResourceOwner.h"

#include <functional>
#include <string>
#include <utility>

namespace kv {

class ResourceEntry;

class ModelResourceHold final : public ResourceOwner {
public:
    // `dataGone` runs when the held entry is deleted under the hold.
    explicit ModelResourceHold(std::function<void()> dataGone) : dataGone_(std::move(dataGone)) {}
    ModelResourceHold(const ModelResourceHold&) = delete;
    ModelResourceHold& operator=(const ModelResourceHold&) = delete;
    ~ModelResourceHold() override;

    // Becomes an owner of `entry` (letting go of a previous one first); false
    // when the entry refuses the owner, which its entry has logged.
    bool hold(ResourceEntry& entry, std::string ownerName);
    // Stops being the entry's owner; nothing without one.
    void letGo();

    ResourceEntry* entry() const { return entry_; }
    const char* resourceOwnerName() const override { return ownerName_.c_str(); }
    void resourceGone() override;

private:
    ResourceEntry* entry_ = nullptr;
    std::string ownerName_;
    std::function<void()> dataGone_;
};

} // namespace kv
