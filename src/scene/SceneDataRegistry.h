// Pushing scenes on their scene data entries for drawing: the first scene
// pushed on an entry gives it a SceneContext linked into the render queue,
// later ones join it as further instances, and the last pop deletes it.
// The render queue's lock refuses both while a pass walks the contexts; the
// entry's own rules (twice, invalid resource, already registered, push
// first) and messages apply as for every kind. A refusal leaves the entry,
// the context and the scene's pushed bit as they were.
#pragma once

#include "scene/SceneContext.h"

#include <map>
#include <memory>

namespace kv {

class RenderQueue;
class ResourceEntry;

class SceneDataRegistry {
public:
    explicit SceneDataRegistry(RenderQueue& queue) : queue_(queue) {}
    // Unlinks and deletes the contexts still there (their scenes stay as they are).
    ~SceneDataRegistry();
    SceneDataRegistry(const SceneDataRegistry&) = delete;
    SceneDataRegistry& operator=(const SceneDataRegistry&) = delete;

    [[nodiscard]] bool push(ResourceEntry& entry, ContextScene& scene);
    [[nodiscard]] bool pop(ResourceEntry& entry, ContextScene& scene);

    // The entry's context while a scene is pushed on it, else null.
    SceneContext* contextOf(const ResourceEntry& entry) const;

private:
    RenderQueue& queue_;
    std::map<const ResourceEntry*, std::unique_ptr<SceneContext>> contexts_;
};

} // namespace kv
