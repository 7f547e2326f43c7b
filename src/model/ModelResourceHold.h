// A model's hold on its model data resource entry. The model keeps pointers
// into the entry's data (its element records, meshes, lights), so it stays one
// of the entry's owners from creation to release: an entry with owners is
// allocated at the loading step and never unloaded by a release pass or the
// idle sweep while the model shows it. The owner's pushed bit lives in this
// object's own flag word, apart from the model's flag words.
#pragma once

#include "core/resource/ResourceOwner.h"

#include <string>

namespace kv {

class ResourceEntry;

class ModelResourceHold final : public ResourceOwner {
public:
    ModelResourceHold() = default;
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

private:
    ResourceEntry* entry_ = nullptr;
    std::string ownerName_;
};

} // namespace kv
