#include "scene/SceneContext.h"

#include "render/pass/queue/DrawItem.h"
#include "render/pass/queue/RenderQueue.h"

#include <algorithm>

namespace kv {
namespace {

DrawItem sceneDrawItem(SceneContext& context, int32_t kind)
{
    DrawItem item;
    item.context = &context;
    item.words[SceneContext::WORD_INSTANCE] = 0;
    item.words[SceneContext::WORD_KIND] = kind;
    return item;
}

} // namespace

bool SceneContext::removeInstance(const ContextScene& scene)
{
    const auto at = std::find(instances_.begin(), instances_.end(), &scene);
    if (at == instances_.end())
        return false;
    *at = instances_.back();
    instances_.pop_back();
    return true;
}

bool SceneContext::testVisibility()
{
    if (instances_.empty())
        return false;
    // Only the first scene of the entry is drawn.
    const ContextScene& scene = *instances_.front();
    queue_.list(SKY_DRAW_LIST).findOrInsert(SKY_DRAW_KEY).push_back(sceneDrawItem(*this, ITEM_SKY));
    if (scene.hasRain()) {
        int32_t list = 0;
        const int32_t key = scene.rainDrawKey(list);
        if (key >= 0 && list >= 0 && list < RenderQueue::LIST_COUNT)
            queue_.list(list).findOrInsert(key).push_back(sceneDrawItem(*this, ITEM_RAIN));
    }
    return true;
}

int32_t SceneContext::drawItems(const FrameView& view, DrawItem* items, int32_t count, int32_t index,
                                int32_t direction)
{
    for (; index >= 0 && index < count && items[index].context == this; index += direction) {
        const int32_t instance = items[index].words[WORD_INSTANCE];
        if (instance < 0 || instance >= static_cast<int32_t>(instances_.size()))
            continue;
        ContextScene& scene = *instances_[static_cast<size_t>(instance)];
        switch (items[index].words[WORD_KIND]) {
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
