// The render contexts of the particle effects in use: an effect's context is
// made when its first particle is pushed and goes, with its render object,
// when its last particle is popped. Pushing a particle also registers it
// with its effect's resource entry, which keeps the particle's `pushed` bit;
// both refuse while the render queue walks its lists.
#pragma once

#include "scene/particle/ParticleContext.h"

#include <map>
#include <memory>

namespace kv {

class ParticleHost;

class ParticleContexts {
public:
    explicit ParticleContexts(ParticleHost& host) : host_(host) {}
    // Contexts still there leave the render queue.
    ~ParticleContexts();
    ParticleContexts(const ParticleContexts&) = delete;
    ParticleContexts& operator=(const ParticleContexts&) = delete;

    // Registers the particle with its effect (`entry`; none for a particle
    // made without resources) and the effect's context; sets `pushed`. The
    // refusals are logged: a locked queue, a particle pushed already, an
    // invalid resource, a particle its entry holds already.
    [[nodiscard]] bool addInstance(ResourceEntry* entry, Particle& particle);
    // The reverse; clears `pushed`. Refused (logged) while the queue is
    // locked, or when the particle is not pushed or not in its entry.
    [[nodiscard]] bool removeInstance(ResourceEntry* entry, Particle& particle);

    // The context of an effect; none while none of its particles is pushed.
    ParticleContext* contextOf(const ResourceEntry* entry) const;
    int32_t count() const { return static_cast<int32_t>(contexts_.size()); }

private:
    bool queueLocked() const;
    void releaseContext(ParticleContext& context);

    ParticleHost& host_;
    std::map<const ResourceEntry*, std::unique_ptr<ParticleContext>> contexts_;
};

} // namespace kv
