/*
 * Maps resource entries to render contexts and takes each push or pop through the same order:
 * queue lock, registration, then the map. An entry does the registration for its sprites, while
 * for a sprite without one the pushed bit is changed here. All sprites without an entry share the
 * context under the null key. A context's render object is released before the context itself is
 * destroyed.
 */
#include "scene/sprite/SpriteContexts.h"

#include "core/log/Logger.h"
#include "core/resource/ResourceEntry.h"
#include "render/pass/queue/RenderObject.h"
#include "render/pass/queue/RenderQueue.h"
#include "scene/Sprite.h"
#include "scene/sprite/SpriteHost.h"

namespace kv {

namespace {

// The sprite resource type's title and kind, for a sprite without an entry.
constexpr const char* SPRITE_DATA_TITLE = "sprite data";

// The qualified call picks the resource name kept by GameObject; plain name() is the sprite's
// instance name.
const char* resourceNameOf(const ResourceEntry* entry, const Sprite& sprite)
{
    return entry ? entry->name() : sprite.GameObject::name().c_str();
}

} // namespace

SpriteContexts::~SpriteContexts()
{
    for (auto& [entry, context] : contexts_) {
        // hostGone leaves the instance list alone, so this walk stays valid.
        for (Sprite* sprite : context->instances())
            sprite->hostGone();
        releaseContext(*context);
    }
}

bool SpriteContexts::queueLocked() const
{
    // Without a queue nothing can be walking its lists, so that counts as unlocked.
    const RenderQueue* queue = host_.spriteQueue();
    return queue && queue->locked();
}

void SpriteContexts::releaseContext(SpriteContext& context)
{
    RenderQueue* queue = host_.spriteQueue();
    if (queue && context.renderObject())
        (void)RenderObject::release(*queue, context.renderObject());
}

bool SpriteContexts::addInstance(ResourceEntry* entry, Sprite& sprite)
{
    // Tested before anything changes, so a refusal leaves registration and map as they were.
    if (queueLocked())
        return logger().error("Can't push sprite [%s] (%s): render context locked", sprite.name().c_str(),
            resourceNameOf(entry, sprite));
    if (entry) {
        // Registration comes before the map lookup, so a refused sprite leaves no empty context
        // behind.
        if (!entry->push(sprite))
            return false;
    } else {
        if (sprite.pushed())
            return logger().error("Can't push %s [%s] twice", SPRITE_DATA_TITLE, sprite.name().c_str());
        sprite.ownerFlags |= ResourceOwner::OWNER_PUSHED;
    }
    // Indexing inserts a null pointer for a new key, which is how the resource's first sprite is
    // recognised below.
    std::unique_ptr<SpriteContext>& context = contexts_[entry];
    if (!context) {
        context = std::make_unique<SpriteContext>(host_);
        // Without a queue the context is still made and tracks its sprites, just with no render
        // object.
        if (RenderQueue* queue = host_.spriteQueue())
            (void)RenderObject::create(*queue, *context, resourceNameOf(entry, sprite));
    }
    (void)context->addInstance(sprite);
    return true;
}

bool SpriteContexts::removeInstance(ResourceEntry* entry, Sprite& sprite)
{
    if (queueLocked())
        return logger().error("Can't pop sprite [%s] (%s): render context locked", sprite.name().c_str(),
            resourceNameOf(entry, sprite));
    if (entry) {
        if (!entry->pop(sprite))
            return false;
    } else {
        if (!sprite.pushed())
            return logger().error("Can't pop %s [%s]: push first", SPRITE_DATA_TITLE, sprite.name().c_str());
        sprite.ownerFlags &= ~ResourceOwner::OWNER_PUSHED;
    }
    const auto found = contexts_.find(entry);
    // The sprite is already unregistered by now, so a resource without a context still counts as
    // success.
    if (found == contexts_.end())
        return true;
    (void)found->second->removeInstance(sprite);
    if (found->second->instances().empty()) {
        // The render object was made from this context, so it has to leave the queue before erase
        // frees the context.
        releaseContext(*found->second);
        contexts_.erase(found);
    }
    return true;
}

SpriteContext* SpriteContexts::contextOf(const ResourceEntry* entry) const
{
    const auto found = contexts_.find(entry);
    return found == contexts_.end() ? nullptr : found->second.get();
}

} // namespace kv
