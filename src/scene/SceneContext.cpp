/*
 * Queues draw items for a scene's sky and rain, then turns those items back into calls on the
 * scene when the queue is drawn. The two halves meet only through the item: preparing writes the
 * instance index and the item kind, and drawing reads them to pick the scene and the call.
 */
#include "scene/SceneContext.h"

#include "render/pass/queue/RenderItem.h"
#include "render/pass/queue/RenderQueue.h"

#include <algorithm>

namespace kv {
namespace {

// An item of the first instance.
RenderItem sceneItem(RenderObject* object, int32_t kind)
{
    RenderItem item;
    item.renderObject = object;
    item.modelIndex = 0;
    item.element = kind;
    return item;
}

} // namespace

bool SceneContext::removeInstance(const ContextScene& scene)
{
    // Filling the gap from the back changes the order: removing A from A, B, C leaves C, B, so C
    // is the scene drawn next.
    const auto at = std::find(instances_.begin(), instances_.end(), &scene);
    if (at == instances_.end())
        return false;
    *at = instances_.back();
    instances_.pop_back();
    return true;
}

void SceneContext::prepare(const PoseMatrix&, const FrameView&)
{
    if (instances_.empty() || !renderObject())
        return;
    // Only the first scene of the entry is drawn.
    const ContextScene& scene = *instances_.front();
    queue_.list(SKY_DRAW_LIST).findOrInsert(SKY_DRAW_KEY, sceneItem(renderObject(), ITEM_SKY));
    if (scene.hasRain()) {
        int32_t list = 0;
        // The scene may change the list number, so both it and the key are checked before the list
        // is used as an index.
        const int32_t key = scene.rainDrawKey(list);
        if (key >= 0 && list >= 0 && list < RenderQueue::LIST_COUNT)
            queue_.list(list).findOrInsert(key, sceneItem(renderObject(), ITEM_RAIN));
    }
}

int32_t SceneContext::draw(std::span<const RenderItem> items, int32_t start, int32_t step, const FrameView& view)
{
    const auto count = static_cast<int32_t>(items.size());
    int32_t index = start;
    // The run ends at another object's item or at either end of the span. With step 1 from 2, and
    // items 2 and 3 ours, the result is 4.
    for (; index >= 0 && index < count && items[static_cast<size_t>(index)].renderObject == renderObject();
         index += step) {
        const RenderItem& item = items[static_cast<size_t>(index)];
        const int32_t instance = item.modelIndex;
        // An item without a matching instance is passed over; the index still steps on.
        if (instance < 0 || instance >= static_cast<int32_t>(instances_.size()))
            continue;
        ContextScene& scene = *instances_[static_cast<size_t>(instance)];
        switch (item.element) {
        case ITEM_SKY:
            if (!scene.skyHidden())
                scene.drawSky(view);
            break;
        case ITEM_RAIN:
            if (scene.hasRain())
                scene.drawRain(view);
            break;
        default:
            break;
        }
    }
    return index;
}

} // namespace kv
