// Placeholders for the model's per-frame preparation and the element draws
// until their implementations land: the preparation marks a visible, enabled
// model as in view, the draws draw nothing.
#include "model/Model.h"

namespace kv {

bool Model::prepareRender()
{
    if (!active())
        return false;
    flags |= ModelFlag::POTENTIALLY_VISIBLE | ModelFlag::IN_VIEW;
    return true;
}

bool ModelElement::drawGroupPart(const FrameView&, int32_t, int32_t) { return true; }

bool ModelElement::drawTextureLod(const FrameView&) { return true; }

bool ModelElement::drawPart(const FrameView&, float, int32_t, int32_t) { return true; }

bool ModelElement::drawDepth(const FrameView&, int32_t) { return true; }

bool ModelElement::drawToTarget(int32_t, float, float, float) { return true; }

} // namespace kv
