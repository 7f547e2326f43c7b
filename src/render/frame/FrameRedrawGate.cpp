/*
 * Holds the picture being gathered beside the one last drawn, and a frame is skipped only when the
 * two and their facts agree.
 */
#include "render/frame/FrameRedrawGate.h"

#include <utility>

namespace kv {

bool FrameRedrawGate::unchanged(const FrameFacts& facts) const
{
    if (redrawRequested_ || facts.batchPending || !shown_.taken())
        return false;
    // A clock set back counts as time gone by.
    const double since = facts.now - shownFacts_.now;
    // The negated form also sends a NaN difference to a redraw.
    if (!(since >= 0.0 && since < SAFETY_REDRAW_SECONDS))
        return false;
    return facts.contentStamp == shownFacts_.contentStamp && facts.clearColour == shownFacts_.clearColour
        && gathered_.samePicture(shown_);
}

void FrameRedrawGate::drawn(const FrameFacts& facts)
{
    // Swap before clear, or the picture just drawn would be lost.
    std::swap(shown_, gathered_);
    gathered_.clear();
    shownFacts_ = facts;
    redrawRequested_ = false;
}

void FrameRedrawGate::forget()
{
    shown_.clear();
}

void FrameRedrawGate::drawnUnvouched()
{
    shown_.clear();
    gathered_.clear();
    redrawRequested_ = false;
}

} // namespace kv
