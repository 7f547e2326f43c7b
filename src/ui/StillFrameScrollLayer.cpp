// What scrolling asks of the layer as a whole: the owner of a knob, the
// box of an owner's children, and slots emptied when an item goes.
#include "ui/StillFrameData.h"

#include <algorithm>

namespace kv {

StillFrameScriptDataItem* StillFrameData::findByScroll(const StillFrameScriptDataItem* knob) const
{
    if (!knob)
        return nullptr;
    if (root_ && root_->scroll.controls(knob))
        return root_.get();
    for (const auto& item : items_)
        if (item->scroll.controls(knob))
            return item.get();
    return nullptr;
}

bool StillFrameData::childBounds(const StillFrameScriptDataItem& owner, Bounds& bounds) const
{
    bounds = Bounds();
    bool found = false;
    for (const auto& item : items_) {
        if (item->link.parent != &owner || !item->visible())
            continue;
        found = true;
        bounds.left = std::min(bounds.left, item->x);
        bounds.top = std::min(bounds.top, item->y);
        bounds.right = std::max(bounds.right, item->x + item->width);
        bounds.bottom = std::max(bounds.bottom, item->y + item->height);
    }
    return found;
}

void StillFrameData::forgetScrollController(const StillFrameScriptDataItem* item)
{
    if (root_)
        root_->scroll.forget(item);
    for (const auto& other : items_)
        other->scroll.forget(item);
}

} // namespace kv
