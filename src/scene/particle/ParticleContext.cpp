/*
 * Queues and draws the particles that share one render object. Each frame isVisible has the
 * instances cull themselves, prepareDraw then queues one item per drawn layer of each instance,
 * and draw renders those items. An item refers to its particle by position in instances_, so the
 * list must not change between queueing and drawing. The first instance's effect stands for all of
 * them.
 */
#include "scene/particle/ParticleContext.h"

#include "core/log/Logger.h"
#include "core/resource/ResourceEntry.h"
#include "render/pass/queue/RenderItem.h"
#include "render/pass/queue/RenderQueue.h"
#include "scene/Particle.h"
#include "scene/particle/KvParticleData.h"

#include <algorithm>
#include <cstdint>

namespace kv {

bool ParticleContext::isVisible()
{
    bool visible = false;
    // Every instance culls itself, also after one was found drawn: the
    // flags of each are this frame's.
    for (Particle* particle : instances_)
        if (particle->prepareFrame())
            visible = true;
    return visible;
}

void ParticleContext::prepareDraw()
{
    const KvParticleData* effect = instances_.empty() ? nullptr : instances_.front()->effect();
    if (!effect || !queue_ || !renderObject() || !renderObject()->context)
        return;
    SortedKeyArray& list = queue_->list(DRAW_LIST);
    for (int32_t layer = 0; layer < effect->layerCount(); ++layer) {
        const int32_t order = effect->layer(layer).limits.drawOrder;
        for (size_t i = 0; i < instances_.size(); ++i) {
            const Particle& particle = *instances_[i];
            if (particle.detached() || !particle.has(PARTICLE_DRAWN) || !particle.active() ||
                !particle.layerDrawn(layer))
                continue;
            RenderItem item;
            item.renderObject = renderObject();
            item.modelIndex = static_cast<int32_t>(i);
            item.element = layer;
            // The layer's draw order comes from the effect file: the sum is
            // held to the key's range.
            const int64_t key = std::clamp<int64_t>(static_cast<int64_t>(order) + particle.sortKey, INT32_MIN, INT32_MAX);
            // The sum is made in 64 bits: an order of 2147483647 plus a sort key of 1 is held at
            // 2147483647 instead of overflowing.
            list.findOrInsert(static_cast<int32_t>(key), item);
        }
    }
}

int32_t ParticleContext::draw(std::span<const RenderItem> items, int32_t start, int32_t step, const FrameView&)
{
    const bool loaded = !instances_.empty() && instances_.front()->effect() != nullptr;
    const auto count = static_cast<int32_t>(items.size());
    int32_t index = start;
    // Takes the run of items that belong to this render object, forwards or backwards, and returns
    // the first index past it. With own items at 1 to 3, start 1 and step 1 return 4, start 3 and
    // step -1 return 0. Items that can't be drawn are still stepped over.
    for (; index >= 0 && index < count && items[static_cast<size_t>(index)].renderObject == renderObject();
         index += step) {
        if (!loaded)
            continue;
        const RenderItem& item = items[static_cast<size_t>(index)];
        const auto instance = static_cast<size_t>(item.modelIndex);
        // A negative modelIndex became a huge unsigned value above, so this one test refuses it
        // too.
        if (instance >= instances_.size())
            continue;
        const Particle& particle = *instances_[instance];
        // renderLayer has to stay on the left: behind the flag it would no longer be called once
        // the first draw was reported.
        if (instances_[instance]->renderLayer(item.element) && !reportedDraw_) {
            // One line a context's life: the effect reached the batch.
            reportedDraw_ = true;
            logger().info("Particle [%s] (%s): first frame drawn", particle.name().c_str(),
                particle.dataName().c_str());
        }
    }
    return index;
}

bool ParticleContext::checkReleased() const
{
    if (instances_.empty())
        return true;
    logger().error("Not all particle references release for model [%s]",
        entry_ ? entry_->name() : instances_.front()->dataName().c_str());
    int32_t position = 0;
    for (const Particle* particle : instances_)
        logger().info("%2i) %s", position++, particle->name().c_str());
    return false;
}

// Keeps a bare pointer, so the particle must be removed before it is destroyed. A second entry for
// the same particle would queue its layers twice.
bool ParticleContext::addInstance(Particle& particle)
{
    if (std::find(instances_.begin(), instances_.end(), &particle) != instances_.end())
        return false;
    instances_.push_back(&particle);
    return true;
}

// The last instance fills the gap, so order isn't kept: removing position 1 of 4 moves the
// particle at position 3 to position 1.
bool ParticleContext::removeInstance(Particle& particle)
{
    const auto found = std::find(instances_.begin(), instances_.end(), &particle);
    if (found == instances_.end())
        return false;
    *found = instances_.back();
    instances_.pop_back();
    return true;
}

} // namespace kv
