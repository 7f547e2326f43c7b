// A physics model's description as an entry of the physics model manager:
// the entry's slot loads and allocates it, and a pushed physics model is
// one of the entry's owners. Each physics model has its own.
#pragma once

#include "character/PhysicsModelEntry.h"
#include "core/resource/ResourceOwner.h"

#include <string>

namespace kv {

class KvPhysicsModelData;
class ResourceEntry;

class PhysicsModelResourceEntry final : public PhysicsModelEntry, public ResourceOwner {
public:
    explicit PhysicsModelResourceEntry(ResourceEntry& entry);
    ~PhysicsModelResourceEntry() override;

    const std::string& resourceName() const override { return name_; }
    bool invalid() const override;
    bool loadHeader() override;
    bool allocate() override;
    bool allocated() const override;
    int32_t actorCount() const override;
    int32_t jointCount() const override;
    int32_t findActor(const std::string& name) const override;
    bool addOwner(GameObject& owner) override;
    void removeOwner(GameObject& owner) override;
    void unloadUnowned() override;

    const char* resourceOwnerName() const override { return ownerName_.c_str(); }
    // The manager deletes the entry: nothing here reaches it again.
    void resourceGone() override { entry_ = nullptr; }

private:
    const KvPhysicsModelData* data() const;

    ResourceEntry* entry_;
    std::string name_;
    std::string ownerName_;
};

} // namespace kv
