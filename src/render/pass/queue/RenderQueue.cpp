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
#include <string>

namespace kv {

RenderObject* RenderObject::create(RenderQueue& queue, ObjectContext& context, const std::string& name)
{
    if (queue.locked()) {
        logger().error("Can't create render object [%s]: Render context locked", name.c_str());
        return nullptr;
    }
    RenderObject& object = queue.objects_.emplace_back(&context, name);
    context.setRenderObject(&object);
    return &object;
}

bool RenderObject::release(RenderQueue& queue, RenderObject* object)
{
    if (!object)
        return true;
    if (queue.locked())
        return logger().error("Can't release render object [%s]: Render context locked", object->name.c_str());
    if (object->context)
        object->context->setRenderObject(nullptr);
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
    // Without a camera the last pose stays.
    if (view.hasCamera)
        activeCameraPose_ = view.camera.pose;
    for (SortedKeyArray& list : lists_)
        list.emptyItems();
    for (RenderObject& object : objects_) {
        if (!object.context)
            continue;
        object.visible = object.context->testVisibility();
        if (object.context) {
            object.context->update(view, activeCameraPose_);
            continue;
        }
        // The pass goes on; the stack says who dropped the context.
        logger().error("Objects context [%s] deleted inside render pass", object.name.c_str());
        dumpCallStack();
    }
}

void RenderQueue::drawLists(const FrameView& view, int32_t list)
{
    std::lock_guard<SpinLock> guard(context_.engineLock());
    SortedKeyArray& entries = lists_[static_cast<size_t>(list)];
    const int32_t direction = list == 1 ? 1 : -1;
    for (int32_t e = 0; e < entries.count(); ++e) {
        std::vector<DrawItem>& items = entries.entry(e).items;
        const auto count = static_cast<int32_t>(items.size());
        int32_t index = direction > 0 ? 0 : count - 1;
        // An index outside the array ends the entry's walk.
        while (index >= 0 && index < count) {
            ObjectContext* context = items[static_cast<size_t>(index)].context;
            index = context ? context->drawItems(view, items.data(), count, index, direction) : index + direction;
        }
    }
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
        if (object.context && object.visible)
            object.context->prepare(view);
    }
}

void RenderQueue::renderContexts(float first, float second, float third)
{
    for (RenderObject& object : objects_) {
        if (object.context)
            object.context->renderToTarget(first, second, third);
    }
}

void RenderQueue::releaseLists()
{
    for (SortedKeyArray& list : lists_)
        list.release();
}

} // namespace kv
