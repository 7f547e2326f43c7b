/*
 * Keeps one render context per resource entry. The null entry is a key like any other, so
 * particles made without resources share one context. Adding and removing take the same steps: the
 * queue lock is tested, the pushed state changes through the entry or on the particle itself, and
 * the map follows last. A refusal therefore returns before the map is touched. The host is asked
 * for its queue at each use, and without one a context is kept with no render object.
 */
#include "scene/particle/ParticleContexts.h"

#include "core/log/Logger.h"
#include "core/resource/ResourceEntry.h"
#include "render/pass/queue/RenderObject.h"
#include "render/pass/queue/RenderQueue.h"
#include "scene/Particle.h"
#include "scene/particle/ParticleHost.h"

namespace kv {

namespace {

// The particle resource type's title, for a particle without an entry.
constexpr const char* PARTICLE_DATA_TITLE = "particle data";

const char* effectNameOf(const ResourceEntry* entry, const Particle& particle)
{
    return entry ? entry->name() : particle.dataName().c_str();
}

} // namespace

ParticleContexts::~ParticleContexts()
{
    // The map destroys the contexts after this body, so each render object is released while its
    // context still exists. The host must still answer for its queue here.
    for (auto& [entry, context] : contexts_)
        releaseContext(*context);
}

bool ParticleContexts::queueLocked() const
{
    const RenderQueue* queue = host_.particleQueue();
    // Having no queue counts as unlocked.
    return queue && queue->locked();
}

void ParticleContexts::releaseContext(ParticleContext& context)
{
    RenderQueue* queue = host_.particleQueue();
    // A context made while the host had no queue has no render object to release.
    if (queue && context.renderObject())
        (void)RenderObject::release(*queue, context.renderObject());
}

bool ParticleContexts::addInstance(ResourceEntry* entry, Particle& particle)
{
    if (queueLocked())
        return logger().error("Can't push particle [%s] (%s): render context locked", particle.name().c_str(),
            effectNameOf(entry, particle));
    if (entry) {
        if (!entry->push(particle))
            return false;
    } else {
        // No entry keeps the pushed bit for this particle, so the test and the change are made
        // here.
        if (particle.pushed())
            return logger().error("Can't push %s [%s] twice", PARTICLE_DATA_TITLE, particle.name().c_str());
        particle.ownerFlags |= PARTICLE_PUSHED;
    }
    // Indexing inserts an empty slot for a new effect, and the reference lets the code below fill
    // it in place. A null pointer thus marks the effect's first particle.
    std::unique_ptr<ParticleContext>& context = contexts_[entry];
    if (!context) {
        RenderQueue* queue = host_.particleQueue();
        context = std::make_unique<ParticleContext>(entry, queue);
        if (queue)
            (void)RenderObject::create(*queue, *context, effectNameOf(entry, particle));
    }
    (void)context->addInstance(particle);
    return true;
}

bool ParticleContexts::removeInstance(ResourceEntry* entry, Particle& particle)
{
    if (queueLocked())
        return logger().error("Can't pop particle [%s] (%s): render context locked", particle.name().c_str(),
            effectNameOf(entry, particle));
    if (entry) {
        if (!entry->pop(particle))
            return false;
    } else {
        if (!particle.pushed())
            return logger().error("Can't pop %s [%s]: push first", PARTICLE_DATA_TITLE, particle.name().c_str());
        particle.ownerFlags &= ~PARTICLE_PUSHED;
    }
    // Uses find, as indexing would leave an empty slot behind for an unknown effect.
    const auto found = contexts_.find(entry);
    if (found == contexts_.end())
        return true;
    (void)found->second->removeInstance(particle);
    // The render object goes before the erase, which destroys the context it belongs to.
    if (found->second->instances().empty()) {
        releaseContext(*found->second);
        contexts_.erase(found);
    }
    return true;
}

ParticleContext* ParticleContexts::contextOf(const ResourceEntry* entry) const
{
    const auto found = contexts_.find(entry);
    return found == contexts_.end() ? nullptr : found->second.get();
}

} // namespace kv
