#include "render/pass/queue/ObjectContext.h"

#include "render/pass/queue/RenderObject.h"

namespace kv {

ObjectContext::~ObjectContext()
{
    if (renderObject_)
        renderObject_->context = nullptr;
}

} // namespace kv
