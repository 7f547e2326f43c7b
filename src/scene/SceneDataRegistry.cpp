/*
 * Keeps one render context per scene data entry and ties its life to the scenes pushed there. Both
 * push and pop test the queue lock first, then let the entry accept or refuse, and only then touch
 * the context, so an early return has changed no context.
 */
#include "scene/SceneDataRegistry.h"

#include "core/log/Logger.h"
#include "core/resource/ResourceEntry.h"
#include "render/pass/queue/RenderObject.h"
#include "render/pass/queue/RenderQueue.h"

namespace kv {

SceneDataRegistry::~SceneDataRegistry()
{
    // The contexts are still alive here; the map destroys them after this body has released their
    // render objects.
    for (auto& [entry, context] : contexts_)
        (void)RenderObject::release(queue_, context->renderObject());
}

bool SceneDataRegistry::push(ResourceEntry& entry, ContextScene& scene)
{
    if (queue_.locked())
        return logger().error("Can't push scene [%s] (%s): render context locked", scene.resourceOwnerName(),
                              entry.name());
    if (!entry.push(scene))
        return false;
    // A new entry gets an empty pointer in the map, so null marks the first push, and the
    // reference fills that slot directly.
    std::unique_ptr<SceneContext>& context = contexts_[&entry];
    if (!context) {
        context = std::make_unique<SceneContext>(queue_, entry);
        // The queue is not locked, so the record is made.
        (void)RenderObject::create(queue_, *context, entry.name());
    }
    context->addInstance(scene);
    return true;
}

bool SceneDataRegistry::pop(ResourceEntry& entry, ContextScene& scene)
{
    if (queue_.locked())
        return logger().error("Can't pop scene [%s] (%s): render context locked", scene.resourceOwnerName(),
                              entry.name());
    if (!entry.pop(scene))
        return false;
    const auto at = contexts_.find(&entry);
    if (at == contexts_.end())
        return true;
    at->second->removeInstance(scene);
    // The render object is released before the erase, which destroys the context it was created
    // for.
    if (at->second->instances().empty()) {
        (void)RenderObject::release(queue_, at->second->renderObject());
        contexts_.erase(at);
    }
    return true;
}

SceneContext* SceneDataRegistry::contextOf(const ResourceEntry& entry) const
{
    const auto at = contexts_.find(&entry);
    return at == contexts_.end() ? nullptr : at->second.get();
}

} // namespace kv
