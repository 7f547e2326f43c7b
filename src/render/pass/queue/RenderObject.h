// The render queue's record of one drawable: its context (none once the
// context is gone), its name for messages and whether the context said it
// changed this frame (which the depth pass reads). The drawing subsystems
// create and release their records through these two calls, which are
// refused while a pass walks the queue.
#pragma once

#include <string>

namespace kv {

class ObjectContext;
class RenderQueue;

class RenderObject {
public:
    // A record for `context` at the head of the queue's list; none, logged,
    // while the queue is locked.
    [[nodiscard]] static RenderObject* create(RenderQueue& queue, ObjectContext& context, const std::string& name);
    // Unlinks and deletes the record; its items left in the draw lists are
    // forgotten, and its context reports the instances it still holds.
    // False, logged, while the queue is locked (the record stays).
    [[nodiscard]] static bool release(RenderQueue& queue, RenderObject* object);

    RenderObject(ObjectContext* owner, std::string objectName) : context(owner), name(std::move(objectName)) {}

    ObjectContext* context = nullptr;
    std::string name;
    bool needsUpdate = false;
};

} // namespace kv
