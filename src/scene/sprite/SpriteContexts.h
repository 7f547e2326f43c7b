// The render contexts of the sprite resources in use: a resource's context
// is made when its first sprite is pushed and goes, with its render object,
// when its last sprite is popped. Pushing a sprite also registers it with
// its resource entry, which keeps the sprite's `pushed` bit; both refuse
// while the render queue walks its lists.
#pragma once

#include "scene/sprite/SpriteContext.h"

#include <map>
#include <memory>

namespace kv {

class ResourceEntry;
class Sprite;
class SpriteHost;

class SpriteContexts {
public:
    explicit SpriteContexts(SpriteHost& host) : host_(host) {}
    // Contexts still there leave the render queue; their sprites are told
    // their host is gone.
    ~SpriteContexts();
    SpriteContexts(const SpriteContexts&) = delete;
    SpriteContexts& operator=(const SpriteContexts&) = delete;

    // Registers the sprite with its resource (`entry`; none for a sprite made
    // without resources) and the resource's context; sets `pushed`. The
    // refusals are logged: a locked queue, a sprite pushed already, an
    // invalid resource, a sprite its entry holds already.
    [[nodiscard]] bool addInstance(ResourceEntry* entry, Sprite& sprite);
    // The reverse; clears `pushed`. Refused (logged) while the queue is
    // locked or when the sprite is not pushed or not in its entry.
    [[nodiscard]] bool removeInstance(ResourceEntry* entry, Sprite& sprite);

    // The context of a resource; none while none of its sprites is pushed.
    SpriteContext* contextOf(const ResourceEntry* entry) const;
    int32_t count() const { return static_cast<int32_t>(contexts_.size()); }

private:
    bool queueLocked() const;
    void releaseContext(SpriteContext& context);

    SpriteHost& host_;
    std::map<const ResourceEntry*, std::unique_ptr<SpriteContext>> contexts_;
};

} // namespace kv
