// The per-frame update: every item once, parents before their children, in
// passes; a parent loop is cut after the last pass.
#include "core/log/Logger.h"
#include "core/time/CurrentTime.h"
#include "ui/StillFrameData.h"
#include "ui/StillFrameHost.h"
#include "ui/StillFrameScriptDataItem.h"

namespace kv {
namespace {

// Passes after the first before a parent loop is assumed.
constexpr int32_t EXTRA_PASSES = 10;

} // namespace

bool StillFrameScriptDataItem::update(const CurrentTime& time, float pointerX, float pointerY)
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
    StillFramePlacement placement {x, y, width, height, angle};
    image.time += time.game.delta;
    mask.time += time.game.delta;
    effect.update(*this, time.game.time, placement, pointerX, pointerY);
    x = placement.x;
    y = placement.y;
    width = placement.width;
    height = placement.height;
    angle = placement.angle;
    flags |= FLAG_UPDATED;
    return true;
}

void StillFrameData::update(const CurrentTime& time)
{
    updateHover();
    for (const auto& item : items_)
        item->flags &= ~StillFrameScriptDataItem::FLAG_UPDATED;
    passesRun_ = 0;
    const float pointerX = host_ ? host_->cursorX() : 0.0f;
    const float pointerY = host_ ? host_->cursorY() : 0.0f;
    int32_t passesLeft = EXTRA_PASSES;
    bool waiting = true;
    while (waiting && passesLeft >= 0) {
        --passesLeft;
        ++passesRun_;
        waiting = false;
        forEachItemOnce([&](StillFrameScriptDataItem& item) {
            if (!item.update(time, pointerX, pointerY)) {
                waiting = true;
                return;
            }
            // One onAction for each effect that completed; a handler may
            // delete the item.
            const uint64_t handle = item.handle();
            const uint32_t finished = item.effect.takeFinished();
            for (int32_t kind = 0; kind < STILLFRAME_EFFECT_COUNT; ++kind)
                if ((finished & (1u << kind)) != 0)
                    if (StillFrameScriptDataItem* alive = byHandle(handle))
                        sendItemEvent(alive, S_EVENT_ON_ACTION);
            // A video at its end sends one onAction more.
            if (StillFrameScriptDataItem* alive = byHandle(handle); alive && alive->image.takeVideoEnd())
                sendItemEvent(alive, S_EVENT_ON_ACTION);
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
