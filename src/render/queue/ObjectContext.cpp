/*
 * Clears the render object's back pointer when its context is destroyed.
 */
#include "render/queue/ObjectContext.h"

#include "render/queue/RenderObject.h"

namespace kv {

ObjectContext::~ObjectContext()
{
    if (renderObject_)
        renderObject_->context = nullptr;
}

} // namespace kv
