// The pointer over the items: which item it hovers, the mouse buttons sent
// to it and to the items following the pointer, and how an event reaches
// its handler.
#include "core/log/Logger.h"
#include "core/script/ScriptEventSlot.h"
#include "core/script/bind/ClassRecord.h"
#include "ui/StillFrameData.h"
#include "ui/StillFrameHost.h"

#include <cmath>

namespace kv {
namespace {

constexpr int32_t KEY_MBTN0 = 6;
constexpr int32_t KEY_MBTN1 = 7;

bool pointerClass(const StillFrameHost* host)
{
    const int32_t inputClass = host ? host->inputClass() : -1;
    return inputClass == 2 || inputClass == 3;
}

bool takesPointer(const StillFrameScriptDataItem& item)
{
    for (const S_EVENT event : {S_EVENT_ON_MOUSE_OVER, S_EVENT_ON_MOUSE_OUT, S_EVENT_ON_MOUSE_DOWN,
             S_EVENT_ON_MOUSE_UP, S_EVENT_ON_MOUSE1_DOWN, S_EVENT_ON_MOUSE1_UP})
        if (*item.events.get(event) != '\0')
            return true;
    return false;
}

// The pointer's place in whole units of the virtual screen; false for a
// place no screen has (a restored cursor at the float's limits, or not a
// number), which hits nothing.
bool wholeUnits(float value, int32_t& out)
{
    constexpr float FAR_OFF = 1.0e9f;
    if (!(std::fabs(value) < FAR_OFF))
        return false;
    out = static_cast<int32_t>(value);
    return true;
}

} // namespace

StillFrameScriptDataItem* StillFrameData::pick() const
{
    int32_t px = 0;
    int32_t py = 0;
    if (!host_ || !wholeUnits(host_->cursorX(), px) || !wholeUnits(host_->cursorY(), py))
        return nullptr;
    StillFrameScriptDataItem* best = nullptr;
    int32_t bestOrder = -1;
    for (size_t i = items_.size(); i-- > 0;) {
        StillFrameScriptDataItem& item = *items_[i];
        if (!item.visible() || item.attachedToPointer() || item.order <= bestOrder)
            continue;
        if (!item.hitTest(static_cast<float>(px), static_cast<float>(py)) || !takesPointer(item))
            continue;
        best = &item;
        bestOrder = item.order;
    }
    return best;
}

void StillFrameData::updateHover()
{
    StillFrameScriptDataItem* candidate = pointerClass(host_) ? pick() : nullptr;
    if (hovered_ && hovered_ != candidate) {
        StillFrameScriptDataItem* left = hovered_;
        hovered_ = nullptr;
        if (!left->attachedToPointer())
            sendItemEvent(left, S_EVENT_ON_MOUSE_OUT);
    }
    // The handler above may have deleted the candidate.
    if (!hovered_ && candidate && byHandle(candidate->handle()) == candidate) {
        hovered_ = candidate;
        sendItemEvent(candidate, S_EVENT_ON_MOUSE_OVER);
    }
}

bool StillFrameData::onKey(int32_t action, bool pressed)
{
    updateHover();
    if (!pointerClass(host_))
        return false;
    const bool swapped = host_->mouseButtonsSwapped();
    const int32_t primary = swapped ? KEY_MBTN1 : KEY_MBTN0;
    const int32_t secondary = swapped ? KEY_MBTN0 : KEY_MBTN1;
    S_EVENT event;
    if (action == primary)
        event = pressed ? S_EVENT_ON_MOUSE_DOWN : S_EVENT_ON_MOUSE_UP;
    else if (action == secondary)
        event = pressed ? S_EVENT_ON_MOUSE1_DOWN : S_EVENT_ON_MOUSE1_UP;
    else
        return false;
    bool sent = false;
    if (hovered_ && *hovered_->events.get(event) != '\0') {
        sendItemEvent(hovered_, event);
        sent = true;
    }
    forEachItemOnce([&](StillFrameScriptDataItem& item) {
        if (item.attachedToPointer() && *item.events.get(event) != '\0') {
            sendItemEvent(&item, event);
            sent = true;
        }
    });
    return sent;
}

void StillFrameData::sendItemEvent(StillFrameScriptDataItem* item, int32_t event)
{
    if (!item) {
        logger().error("Can't send event [%s] to null SF", eventName(event));
        return;
    }
    // A label with text passes its events up to what it is placed on.
    while (!item->glyphs.empty() && item->link.parent)
        item = item->link.parent;
    const uint64_t handle = item->handle();
    // The handler may delete every item (a clear): the name the call logs
    // with is a copy, and the item is looked up again afterwards.
    const std::string name = item->name();
    item->enterHandler();
    (void)ScriptEventSlot::call(host_ ? host_->scriptState() : nullptr, host_ && host_->eventsBlocked(), item->events,
        event, {bind::typeIdOf<StillFrameScriptDataItem>(), item, StillFrameScriptDataItem::TYPE_NAME, name.c_str(),
                   false});
    if (StillFrameScriptDataItem* after = byHandle(handle))
        after->leaveHandler();
}

} // namespace kv
