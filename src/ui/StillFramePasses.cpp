// The per-frame update: every item once, parents before their children, in
// passes; a parent loop is cut after the last pass.
#include "core/log/Logger.h"
#include "core/time/CurrentTime.h"
#include "ui/StillFrameData.h"
#include "ui/StillFrameScriptDataItem.h"

namespace kv {
namespace {

// Passes after the first before a parent loop is assumed.
constexpr int32_t EXTRA_PASSES = 10;

} // namespace

bool StillFrameScriptDataItem::update(const CurrentTime& time)
{
    if (updated())
        return true;
    if ((link.flags & StillFrameItemLink::ATTACHED) != 0 && link.parent) {
        if (link.parent == this) {
            logger().scriptError("Stillframe reference loop: [%s] parent to self [SELF LINK REMOVED]", name_.c_str());
            clearAttachment();
            return false;
        }
        if (!link.parent->updated())
            return false;
    }
    image.time += time.game.delta;
    mask.time += time.game.delta;
    flags |= FLAG_UPDATED;
    return true;
}

void StillFrameData::update(const CurrentTime& time)
{
    updateHover();
    for (const auto& item : items_)
        item->flags &= ~StillFrameScriptDataItem::FLAG_UPDATED;
    passesRun_ = 0;
    int32_t passesLeft = EXTRA_PASSES;
    bool waiting = true;
    while (waiting && passesLeft >= 0) {
        --passesLeft;
        ++passesRun_;
        waiting = false;
        forEachItemOnce([&](StillFrameScriptDataItem& item) {
            if (!item.update(time))
                waiting = true;
        });
    }
    if (!waiting)
        return;
    logger().scriptError("Found SF loop: break all items parent links in loop:");
    for (const auto& item : items_) {
        if (item->updated())
            continue;
        item->clearAttachment();
        logger().scriptError("Found SF loop: break sf [%s]", item->name().c_str());
    }
}

} // namespace kv
