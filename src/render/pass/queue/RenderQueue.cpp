#include "render/pass/queue/RenderQueue.h"

#include "core/debug/CallStackDump.h"
#include "core/log/Logger.h"
#include "core/thread/SpinLock.h"
#include "render/pass/FrameView.h"
#include "render/pass/PassContext.h"
#include "render/device/VideoCore.h"
#include "render/pass/queue/ObjectContext.h"
#include "render/resource/shader/ShaderCore.h"
#include "render/device/state/DeviceStateCache.h"

#include <mutex>
#include <span>
#include <string>

namespace kv {

RenderObject* RenderObject::create(RenderQueue& queue, ObjectContext& context, const std::string& name)
{
    if (queue.locked()) {
        logger().error("Can't create render object [%s]: Render context locked", name.c_str());
        return nullptr;
    }
    RenderObject& object = queue.objects_.emplace_front(&context, name);
    context.setRenderObject(&object);
    return &object;
}

bool RenderObject::release(RenderQueue& queue, RenderObject* object)
{
    if (!object)
        return true;
    if (queue.locked())
        return logger().error("Can't release render object [%s]: Render context locked", object->name.c_str());
    // The lists keep this frame's items until the next one: a walk before
    // then steps over this object's.
    for (SortedKeyArray& list : queue.lists_)
        list.forget(object);
    // A context let go with instances still in it names them.
    if (object->context) {
        (void)object->context->checkReleased();
        object->context->setRenderObject(nullptr);
    }
    for (auto at = queue.objects_.begin(); at != queue.objects_.end(); ++at) {
        if (&*at == object) {
            queue.objects_.erase(at);
            break;
        }
    }
    return true;
}

bool RenderQueue::setLocked(bool locked)
{
    const bool before = this->locked();
    flags_ = locked ? flags_ | FLAG_LOCKED : flags_ & ~FLAG_LOCKED;
    return before;
}

bool RenderQueue::fixedPipeline() const
{
    return context_.video().currentSettings().details == 0;
}

void RenderQueue::clearPrograms()
{
    context_.shaders().clearPrograms();
    context_.stateCache().setVertexShader(nullptr);
    context_.stateCache().setPixelShader(nullptr);
}

void RenderQueue::updateContexts(const FrameView& view)
{
    std::lock_guard<SpinLock> guard(context_.engineLock());
    // A context that goes inside its calls cannot take its record out of
    // the list being walked.
    const bool wasLocked = setLocked(true);
    // Without a camera the last pose stays.
    if (view.hasCamera)
        activeCameraPose_ = view.camera.pose;
    for (SortedKeyArray& list : lists_)
        list.emptyItems();
    for (RenderObject& object : objects_) {
        if (!object.context)
            continue;
        object.needsUpdate = object.context->needsUpdate();
        if (object.context)
            object.context->prepare(activeCameraPose_, view);
        if (object.context)
            continue;
        // The pass goes on; the stack says who dropped the context.
        object.needsUpdate = false;
        logger().error("Objects context [%s] deleted inside render pass", object.name.c_str());
        dumpCallStack();
    }
    (void)setLocked(wasLocked);
}

void RenderQueue::drawLists(const FrameView& view, int32_t list)
{
    std::lock_guard<SpinLock> guard(context_.engineLock());
    const bool wasLocked = setLocked(true);
    SortedKeyArray& entries = lists_[static_cast<size_t>(list)];
    const int32_t step = list == 1 ? 1 : -1;
    for (int32_t e = 0; e < entries.count(); ++e) {
        const std::span<const RenderItem> items = entries.entry(e).items;
        const auto count = static_cast<int32_t>(items.size());
        int32_t index = step > 0 ? 0 : count - 1;
        // An index outside the array ends the entry's walk.
        while (index >= 0 && index < count) {
            const RenderObject* object = items[static_cast<size_t>(index)].renderObject;
            ObjectContext* context = object ? object->context : nullptr;
            const int32_t next = context ? context->draw(items, index, step, view) : index + step;
            // A context that does not move the walk on would hold it forever.
            index = (static_cast<int64_t>(next) - index) * step > 0 ? next : index + step;
        }
    }
    (void)setLocked(wasLocked);
}

void RenderQueue::drawAll(const FrameView& view)
{
    if (fixedPipeline())
        clearPrograms();
    drawLists(view, 1);
    drawLists(view, 0);
}

void RenderQueue::clearShaders()
{
    std::lock_guard<SpinLock> guard(context_.engineLock());
    if (fixedPipeline())
        clearPrograms();
}

void RenderQueue::loadContextData(const FrameView& view)
{
    std::lock_guard<SpinLock> guard(context_.engineLock());
    if (fixedPipeline())
        return;
    for (RenderObject& object : objects_) {
        if (object.context && object.needsUpdate)
            (void)object.context->drawDepth(view); // a context without a depth pass draws none
    }
}

void RenderQueue::renderContexts(float first, float second, float third)
{
    for (RenderObject& object : objects_) {
        if (object.context)
            (void)object.context->drawToTarget(first, second, third); // false: nothing of it in the target
    }
}

void RenderQueue::releaseLists()
{
    for (SortedKeyArray& list : lists_)
        list.release();
}

} // namespace kv
