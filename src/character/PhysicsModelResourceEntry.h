// A physics model's description as an entry of the physics model manager:
// the entry's slot loads and allocates it, and a pushed physics model is
// one of the entry's owners. Each physics model has its own. The entry is
// looked up by name at every use, since the manager may drop its entries
// (a new game) while saved objects still live.
#pragma once

#include "character/PhysicsModelEntry.h"
#include "core/resource/ResourceOwner.h"

#include <string>

namespace kv {

class KvPhysicsModelData;
class ResourceEntry;
class ResourceManagerCore;

class PhysicsModelResourceEntry final : public PhysicsModelEntry, public ResourceOwner {
public:
    PhysicsModelResourceEntry(ResourceManagerCore& manager, const std::string& name);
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

private:
    ResourceEntry* entry() const;
    const KvPhysicsModelData* data() const;

    ResourceManagerCore& manager_;
    std::string name_;
    std::string ownerName_;
};

} // namespace kv
