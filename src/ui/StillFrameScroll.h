// An item as a scrolling viewport for the items attached to it: how far
// they overflow it, the knobs (ordinary items) that scroll it across, down
// or both ways, and the events that tell scripts when scrolling becomes
// possible or reaches an end. The scroll values themselves are the owner's
// scrollX and scrollY, from 0 (the start) down to -1 (the end).
#pragma once

#include <cstdint>

namespace kv {

class StillFrameData;
class StillFrameScriptDataItem;
struct StillFramePlacement;

class StillFrameItemScroll {
public:
    // Before the first update: a range no content has and a previous value
    // above any scroll value, so that the first update reports the state.
    static constexpr float UNMEASURED_RANGE = -1.0f;
    static constexpr float UNSEEN_SCROLL = 1.0f;

    // No knobs, ranges unmeasured.
    void reset() { *this = StillFrameItemScroll(); }
    bool hasControllers() const { return x || y || xy; }
    bool controls(const StillFrameScriptDataItem* knob) const;
    // A deleted item leaves every slot it held.
    void forget(const StillFrameScriptDataItem* item);

    // The knobs by name (empty names clear their slots); a name that finds
    // no item fails before anything is assigned.
    bool setup(StillFrameData& layer, StillFrameScriptDataItem& owner, const char* xName, const char* yName,
        const char* xyName);
    // False, logged, and nothing changed when a given knob already controls
    // an owner, this one included.
    bool assignControllers(StillFrameData& layer, StillFrameScriptDataItem& owner, StillFrameScriptDataItem* newX,
        StillFrameScriptDataItem* newY, StillFrameScriptDataItem* newXY);
    // The knob follows the pointer from where it is grabbed, and the
    // pointer is held to the travel that spans the scroll values.
    void beginDrag(StillFrameData& layer, StillFrameScriptDataItem& owner, StillFrameScriptDataItem& knob);
    // Once a frame with the owner's placement: ranges, events (collected in
    // pendingEvents for the layer to send), dragged knobs to scroll values,
    // scroll values to the other knobs.
    void update(StillFrameData& layer, StillFrameScriptDataItem& owner, const StillFramePlacement& placement);
    // Where an attached child of the owner lies: its offset from the owner
    // moved by the scrolled part of the overflow.
    void childPosition(const StillFrameScriptDataItem& owner, const StillFrameScriptDataItem& child, float& childX,
        float& childY) const;
    // The value as a share of the overflow; 0 while nothing overflows (or
    // nothing was measured yet).
    float wrapX(float value) const { return rangeX > 0.0f ? value / rangeX : 0.0f; }
    float wrapY(float value) const { return rangeY > 0.0f ? value / rangeY : 0.0f; }
    // The events of the last update, bit e for event e, cleared.
    uint32_t takeEvents();

    // The knobs: across, down, both ways.
    StillFrameScriptDataItem* x = nullptr;
    StillFrameScriptDataItem* y = nullptr;
    StillFrameScriptDataItem* xy = nullptr;
    // How far the content overflows the owner.
    float rangeX = UNMEASURED_RANGE;
    float rangeY = UNMEASURED_RANGE;
    // Where the two-way knob's drag started.
    float dragPointerX = 0.0f;
    float dragPointerY = 0.0f;
    float dragScrollX = 0.0f;
    float dragScrollY = 0.0f;
    float previousX = UNSEEN_SCROLL;
    float previousY = UNSEEN_SCROLL;

private:
    uint32_t pendingEvents_ = 0;
};

} // namespace kv
