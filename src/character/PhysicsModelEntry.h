// What a physics model asks of its description's entry in the physics
// model manager: its name, its loading state, the actor and joint
// descriptions it counts and names, and the owners that keep it loaded.
#pragma once

#include <cstdint>
#include <string>

namespace kv {

class GameObject;

class PhysicsModelEntry {
public:
    virtual const std::string& resourceName() const = 0;
    // Marked failed by the manager: nothing can be made from it.
    virtual bool invalid() const = 0;
    // Loads the header when it is not loaded; false when it cannot.
    virtual bool loadHeader() = 0;
    // Loads the header and allocates the data when not yet allocated; false
    // when either fails.
    virtual bool allocate() = 0;
    virtual bool allocated() const = 0;
    virtual int32_t actorCount() const = 0;
    virtual int32_t jointCount() const = 0;
    // The index of the actor description of that name; -1 for none.
    virtual int32_t findActor(const std::string& name) const = 0;
    // A pushed physics model is an owner of its description.
    virtual bool addOwner(GameObject& owner) = 0;
    virtual void removeOwner(GameObject& owner) = 0;
    // Back to name only when no owner is left (at a physics model's release).
    virtual void unloadUnowned() = 0;

    virtual ~PhysicsModelEntry() = default;
};

} // namespace kv
