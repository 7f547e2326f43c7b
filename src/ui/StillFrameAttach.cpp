// What an item follows: another item, the pointer or the screen point of a
// model's action item, and where that puts it in each frame.
#include "core/log/Logger.h"
#include "ui/StillFrameData.h"
#include "ui/StillFrameHost.h"
#include "ui/StillFrameScriptDataItem.h"

#include <cmath>

namespace kv {
namespace {

// An offset this large leaves its coordinate where scripts put it.
constexpr float FREE_OFFSET = 100000.0f;
// The model index takes the low 24 bits of the link and the action index the top eight: model 5
// with action 2 is packed as 0x02000005.
constexpr uint32_t MODEL_INDEX_MASK = 0x00FFFFFFu;
constexpr int32_t ACTION_SHIFT = 24;
// The action index fits the link's top eight bits.
constexpr int32_t ACTION_LIMIT = 0xFF;

} // namespace

// Keeps the distance between the two current positions, so that placeAttached puts the item back
// where it stands: at x 120 with the parent at 100, ax is 20. A null parent leaves the item
// detached, because the old link is cleared first.
bool StillFrameScriptDataItem::attachImage(StillFrameScriptDataItem* parent)
{
    clearAttachment();
    if (!parent)
        return false;
    link.parent = parent;
    link.flags = StillFrameItemLink::ATTACHED;
    link.ax = x - parent->x;
    link.ay = y - parent->y;
    return true;
}

void StillFrameScriptDataItem::attachPointer(float pointerX, float pointerY)
{
    clearAttachment();
    link.flags = StillFrameItemLink::ATTACHED | StillFrameItemLink::POINTER;
    link.ax = x - pointerX;
    link.ay = y - pointerY;
}

// The old link is cleared before the lookup, so an unknown model or a refused action leaves the
// item detached.
bool StillFrameScriptDataItem::attachModel(StillFrameHost* host, const char* model, const char* action)
{
    clearAttachment();
    const uint32_t found = host && model ? host->findModel(model) : 0;
    if (found == 0)
        return logger().error("Can't find game object with name [%s]", model ? model : "");
    // Without an action name the link holds action 0.
    int32_t actionIndex = 0;
    if (action) {
        actionIndex = host->findActionItem(found, action);
        // An index of 256 shifted by 24 would fall out of the 32 bits and read back as action 0.
        if (actionIndex < 0 || actionIndex > ACTION_LIMIT)
            return logger().scriptError("Attach2Model[%s]: model [%s] action name invalid: >>[%s]<< ", name_.c_str(),
                model, action);
    }
    link.model = (found & MODEL_INDEX_MASK) | static_cast<uint32_t>(actionIndex) << ACTION_SHIFT;
    link.flags = StillFrameItemLink::ATTACHED;
    return true;
}

// The result goes into placement. False comes back only when a model link was just dropped; an
// unattached item keeps the placement it came with.
bool StillFrameScriptDataItem::placeAttached(StillFrameData& layer, StillFramePlacement& placement, float pointerX,
    float pointerY)
{
    if ((link.flags & StillFrameItemLink::ATTACHED) == 0)
        return true;
    // A model link wins over a parent or the pointer.
    if (link.model != 0) {
        const uint32_t model = link.model & MODEL_INDEX_MASK;
        const int32_t action = static_cast<int32_t>(link.model >> ACTION_SHIFT);
        float pointX = 0.0f;
        float pointY = 0.0f;
        StillFrameHost* host = layer.host();
        const StillFrameModelPoint found
            = host ? host->actionItemPoint(model, action, pointX, pointY) : StillFrameModelPoint::BROKEN;
        if (found == StillFrameModelPoint::FOUND) {
            placement.x = pointX + link.ax;
            placement.y = pointY + link.ay;
            return true;
        }
        // The link stays and the placement is left as it came, so the next call asks for the point
        // again.
        if (found == StillFrameModelPoint::NO_POINT)
            return true;
        if (found == StillFrameModelPoint::NOT_A_MODEL)
            logger().error("Linked object [%i] must be a model at stillframe [%s]: [REMOVE LINK]",
                static_cast<int32_t>(model), name_.c_str());
        else
            logger().error("Broken link to game object [%i] at stillframe [%s] : [REMOVE LINK]",
                static_cast<int32_t>(model), name_.c_str());
        // The attached flag stays: from the next pass the item follows its
        // parent or the pointer.
        link.model = 0;
        return false;
    }
    float baseX = pointerX;
    float baseY = pointerY;
    if (const StillFrameScriptDataItem* parent = link.parent) {
        // A parent with scroll controllers places its children itself; the stored offset and the
        // free-offset test below are passed over.
        if (parent->scroll.hasControllers()) {
            parent->scroll.childPosition(*parent, *this, placement.x, placement.y);
            return true;
        }
        baseX = parent->x;
        baseY = parent->y;
    }
    // Each axis is tested alone: with ax 100000 and ay 10 over a base y of 200, placement.x stays
    // and placement.y becomes 210.
    if (std::fabs(link.ax) < FREE_OFFSET)
        placement.x = baseX + link.ax;
    if (std::fabs(link.ay) < FREE_OFFSET)
        placement.y = baseY + link.ay;
    return true;
}

} // namespace kv
