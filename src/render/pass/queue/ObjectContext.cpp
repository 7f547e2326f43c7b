/*
 * Clears the render object's back-pointer when a context dies and gives draw its one-item default
 * step.
 */
#include "render/pass/queue/ObjectContext.h"

#include "render/pass/queue/RenderObject.h"

namespace kv {

ObjectContext::~ObjectContext()
{
    if (renderObject_)
        renderObject_->context = nullptr;
}

int32_t ObjectContext::draw(std::span<const RenderItem>, int32_t start, int32_t step, const FrameView&)
{
    return start + step;
}

} // namespace kv
