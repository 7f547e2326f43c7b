/*
 * Turns knob positions into an owner's scroll values and back. setup finds the knobs by name and
 * assignControllers fills the slots; beginDrag then ties a grabbed knob to the pointer and limits
 * the pointer's travel. Each update measures the overflow, collects events, reads dragged knobs
 * into scrollX and scrollY, and places the knobs that are not dragged. takeEvents hands over the
 * collected bits, and childPosition applies range times scroll value to an attached item. Scroll
 * values run from 0 at the start to -1 at the end.
 */
#include "ui/StillFrameScroll.h"

#include "core/log/Logger.h"
#include "core/script/EventSlots.h"
#include "ui/StillFrameData.h"
#include "ui/StillFrameHost.h"
#include "ui/StillFrameScriptDataItem.h"

#include <algorithm>
#include <array>

namespace kv {
namespace {

// Event 3 gives 8. The number has to lie in 0 to 31, as a wider shift of a 32-bit value is
// undefined.
constexpr uint32_t bit(int32_t event)
{
    return 1u << event;
}

// The limit events of one direction, from the value before and after.
uint32_t limitEvents(float previous, float now, int32_t enter, int32_t leave)
{
    uint32_t events = 0;
    // Exact comparison works because a clamped drag ends on exactly 0 or -1. From the unseen value
    // 1, a first value of 0 reports enter and -0.5 reports leave; 0 to 0 reports nothing, and -1
    // to 0 enters again.
    const bool atEnd = now == 0.0f || now == -1.0f;
    if (atEnd && (previous > 0.0f || previous != now))
        events |= bit(enter);
    const bool wasAtEnd = previous > 0.0f || previous == 0.0f || previous == -1.0f;
    if (wasAtEnd && now > -1.0f && now < 0.0f)
        events |= bit(leave);
    return events;
}

// A range going from 0 to 50 reports show, 50 to 80 nothing, and 80 to 0 hide. The unmeasured
// range -1 counts as neither state, so the first measurement always reports one of the two.
uint32_t rangeEvents(float before, float now, int32_t show, int32_t hide)
{
    uint32_t events = 0;
    if (before <= 0.0f && now != 0.0f)
        events |= bit(show);
    if (before != 0.0f && now == 0.0f)
        events |= bit(hide);
    return events;
}

} // namespace

bool StillFrameItemScroll::controls(const StillFrameScriptDataItem* knob) const
{
    // An empty slot is null too, so without the first test a null knob would match it.
    return knob && (x == knob || y == knob || xy == knob);
}

void StillFrameItemScroll::forget(const StillFrameScriptDataItem* item)
{
    // Goes through all three slots without stopping at a match, since one item may sit in more
    // than one.
    for (StillFrameScriptDataItem** slot : {&x, &y, &xy})
        if (*slot == item)
            *slot = nullptr;
}

uint32_t StillFrameItemScroll::takeEvents()
{
    const uint32_t events = pendingEvents_;
    pendingEvents_ = 0;
    return events;
}

bool StillFrameItemScroll::setup(StillFrameData& layer, StillFrameScriptDataItem& owner, const char* xName,
    const char* yName, const char* xyName)
{
    // All names are resolved before any slot is written, so a wrong third name leaves the first
    // two knobs unchanged as well. A null or empty name leaves its entry null, which clears that
    // slot.
    const std::array<const char*, 3> names {xName, yName, xyName};
    std::array<StillFrameScriptDataItem*, 3> knobs {};
    for (size_t i = 0; i < names.size(); ++i) {
        if (!names[i] || !*names[i])
            continue;
        knobs[i] = layer.find(names[i]);
        if (knobs[i])
            continue;
        const char* ownerName = owner.name().c_str();
        if (i == 0)
            return logger().scriptError("Fail setup scroll [%s]: controller sf X [%s] not found", ownerName, names[i]);
        if (i == 1)
            return logger().scriptError("Fail setup scroll [%s]: controller sf Y [%s] not found", ownerName, names[i]);
        return logger().scriptError("Fail setup scroll [%s]: controller sf XY [%s] not found", ownerName, names[i]);
    }
    return assignControllers(layer, owner, knobs[0], knobs[1], knobs[2]);
}

bool StillFrameItemScroll::assignControllers(StillFrameData& layer, StillFrameScriptDataItem& owner,
    StillFrameScriptDataItem* newX, StillFrameScriptDataItem* newY, StillFrameScriptDataItem* newXY)
{
    // The loop goes on after a conflict so that every refused knob is logged; the slots are
    // replaced together only when none was.
    bool refused = false;
    for (StillFrameScriptDataItem* knob : {newX, newY, newXY}) {
        if (!knob)
            continue;
        if (const StillFrameScriptDataItem* present = layer.findByScroll(knob)) {
            logger().scriptError("Can't assign scroll controller [%s] to [%s] : Already assigned to [%s]",
                knob->name().c_str(), owner.name().c_str(), present->name().c_str());
            refused = true;
        }
    }
    if (refused)
        return false;
    x = newX;
    y = newY;
    xy = newXY;
    return true;
}

void StillFrameItemScroll::beginDrag(StillFrameData& layer, StillFrameScriptDataItem& owner,
    StillFrameScriptDataItem& knob)
{
    StillFrameHost* host = layer.host();
    const float pointerX = host ? host->cursorX() : 0.0f;
    const float pointerY = host ? host->cursorY() : 0.0f;
    knob.attachPointer(pointerX, pointerY);
    // Where inside the knob the pointer holds it. With an owner at 100, 200 wide, and a knob 20
    // wide grabbed 5 from its left edge, the pointer is held between 105 and 285, which keeps the
    // knob within the owner.
    const float grabX = pointerX - knob.x;
    const float grabY = pointerY - knob.y;
    // A negative limit keeps the pointer's coordinate where it is.
    constexpr float KEEP = -1.0f;
    if (&knob == x) {
        // The other knobs are released so that only one of them drives the scroll values.
        for (StillFrameScriptDataItem* other : {y, xy})
            if (other)
                other->clearAttachment();
        if (host)
            host->setPointerLimits(owner.x + grabX, KEEP, owner.x + owner.width - knob.width + grabX, KEEP);
        return;
    }
    if (&knob == y) {
        for (StillFrameScriptDataItem* other : {x, xy})
            if (other)
                other->clearAttachment();
        if (host)
            host->setPointerLimits(KEEP, owner.y + grabY, KEEP, owner.y + owner.height - knob.height + grabY);
        return;
    }
    if (&knob != xy)
        return;
    for (StillFrameScriptDataItem* other : {x, y})
        if (other)
            other->clearAttachment();
    // The two-way knob scrolls relative to its start, so update needs the pointer and scroll
    // values of this moment.
    dragPointerX = pointerX;
    dragPointerY = pointerY;
    dragScrollX = owner.scrollX;
    dragScrollY = owner.scrollY;
    // The travel spans the scroll values -1 to 0 of the directions that
    // have a knob of their own; without one the pointer stays put.
    const float kx = x ? rangeX : 0.0f;
    const float ky = y ? rangeY : 0.0f;
    // Starting at pointer 300 with scroll -0.5 and range 200, the limits are 200 (scroll -1) and
    // 400 (scroll 0), then cut to the owner's rectangle.
    const float minX = std::max(dragPointerX - (dragScrollX + 1.0f) * kx, owner.x);
    const float maxX = std::min(dragPointerX - dragScrollX * kx, owner.x + owner.width);
    const float minY = std::max(dragPointerY - (dragScrollY + 1.0f) * ky, owner.y);
    const float maxY = std::min(dragPointerY - dragScrollY * ky, owner.y + owner.height);
    if (host)
        host->setPointerLimits(minX, minY, maxX, maxY);
    // With no offset the knob's position is the pointer's, which update compares with dragPointerX
    // and dragPointerY; a grab offset left in would make the scroll jump.
    knob.link.ax = 0.0f;
    knob.link.ay = 0.0f;
}

void StillFrameItemScroll::update(StillFrameData& layer, StillFrameScriptDataItem& owner,
    const StillFramePlacement& placement)
{
    const float oldX = rangeX;
    const float oldY = rangeY;
    StillFrameData::Bounds content;
    // Content 500 wide in an owner 300 wide gives a range of 200; smaller content, or none, gives
    // 0.
    if (layer.childBounds(owner, content)) {
        rangeX = std::max(0.0f, (content.right - content.left) - placement.width);
        rangeY = std::max(0.0f, (content.bottom - content.top) - placement.height);
    } else {
        rangeX = rangeY = 0.0f;
    }
    const bool across = x || xy;
    const bool down = y || xy;
    if (across) {
        pendingEvents_ |= rangeEvents(oldX, rangeX, S_EVENT_ON_SCROLL_X_SHOW, S_EVENT_ON_SCROLL_X_HIDE);
        pendingEvents_ |= limitEvents(previousX, owner.scrollX, S_EVENT_ON_SCROLL_X_LIMIT_ENTER,
            S_EVENT_ON_SCROLL_X_LIMIT_LEAVE);
    }
    if (down) {
        pendingEvents_ |= rangeEvents(oldY, rangeY, S_EVENT_ON_SCROLL_Y_SHOW, S_EVENT_ON_SCROLL_Y_HIDE);
        pendingEvents_ |= limitEvents(previousY, owner.scrollY, S_EVENT_ON_SCROLL_Y_LIMIT_ENTER,
            S_EVENT_ON_SCROLL_Y_LIMIT_LEAVE);
    }
    // Stored before the knobs below change the scroll values, so a limit reached by dragging is
    // reported by the next update.
    previousX = owner.scrollX;
    previousY = owner.scrollY;

    // A knob as wide (high) as its owner has no travel: it sets nothing.
    if (x && x->attachedToPointer() && placement.width != x->width)
        owner.scrollX = (placement.x - x->x) / (placement.width - x->width);
    if (y && y->attachedToPointer() && placement.height != y->height)
        owner.scrollY = (placement.y - y->y) / (placement.height - y->height);
    if (xy && xy->attachedToPointer()) {
        // Dragging 50 to the right over a range of 200 adds 0.25, so the content follows the
        // pointer. A range of 0 keeps the value and avoids the division.
        if (rangeX != 0.0f)
            owner.scrollX = dragScrollX - (dragPointerX - xy->x) / rangeX;
        if (rangeY != 0.0f)
            owner.scrollY = dragScrollY - (dragPointerY - xy->y) / rangeY;
        owner.scrollX = std::clamp(owner.scrollX, -1.0f, 0.0f);
        owner.scrollY = std::clamp(owner.scrollY, -1.0f, 0.0f);
    }

    // The inverse of the drag formula, run after it so that the free knobs show this frame's
    // values: -0.5 puts the knob of the example back at 190.
    if (x && !x->attachedToPointer())
        x->x = placement.x - (placement.width - x->width) * owner.scrollX;
    if (y && !y->attachedToPointer())
        y->y = placement.y - (placement.height - y->height) * owner.scrollY;
    if (xy && !xy->attachedToPointer()) {
        xy->x = placement.x - (placement.width - xy->width) * owner.scrollX;
        xy->y = placement.y - (placement.height - xy->height) * owner.scrollY;
    }
}

void StillFrameItemScroll::childPosition(const StillFrameScriptDataItem& owner, const StillFrameScriptDataItem& child,
    float& childX, float& childY) const
{
    // With range 200, scroll -0.5, owner at 100 and offset 10, the child lies at -100 + 100 + 10 =
    // 10.
    childX = rangeX * owner.scrollX + owner.x + child.link.ax;
    childY = rangeY * owner.scrollY + owner.y + child.link.ay;
}

} // namespace kv
