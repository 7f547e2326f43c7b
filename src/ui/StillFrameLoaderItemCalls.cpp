// The loader's item calls while text, styles, particles and scroll
// controllers have no item support yet: attachments set the item's link
// record directly, the rest refuse with a message naming what is missing.
#include "ui/StillFrameLoaderItemCalls.h"

#include "core/log/Logger.h"
#include "ui/StillFrameData.h"
#include "ui/StillFrameScriptDataItem.h"

namespace kv::loader_calls {

namespace {

bool missing(const char* what, const StillFrameScriptDataItem& item)
{
    return logger().scriptError("Stillframe [%s]: %s is not available", item.name().c_str(), what);
}

} // namespace

void attachToPointer(StillFrameData&, StillFrameScriptDataItem& item)
{
    item.link.parent = nullptr;
    item.link.flags = StillFrameItemLink::ATTACHED | StillFrameItemLink::POINTER;
}

void releaseAttachment(StillFrameData&, StillFrameScriptDataItem& item)
{
    item.clearAttachment();
}

bool attachToParent(StillFrameData&, StillFrameScriptDataItem& item, StillFrameScriptDataItem& parent)
{
    if (&item == &parent)
        return false;
    item.link.parent = &parent;
    item.link.flags = StillFrameItemLink::ATTACHED;
    item.link.ax = item.x - parent.x;
    item.link.ay = item.y - parent.y;
    return true;
}

bool setText(StillFrameScriptDataItem& item, const ScriptVariable&, const char*, float)
{
    return missing("text", item);
}

void setTextHeight(StillFrameScriptDataItem&, float) {}

bool setStyle(StillFrameScriptDataItem& item, const char*)
{
    return missing("a text style", item);
}

bool setParticle(StillFrameScriptDataItem& item, const char* name)
{
    // No particle is ever set, so removing one always holds.
    return !name || !*name || missing("a particle", item);
}

bool pauseParticle(StillFrameScriptDataItem& item, bool)
{
    return missing("a particle", item);
}

void setParticlePosition(StillFrameScriptDataItem&, bool, float, bool, float) {}

void setParticleMaskPower(StillFrameScriptDataItem&, float) {}

bool loadParticleMask(StillFrameScriptDataItem& item, const char*)
{
    return missing("a particle mask", item);
}

bool setParticleEffect(StillFrameScriptDataItem& item, int32_t, bool)
{
    return missing("a particle", item);
}

void setParticleOrder(StillFrameScriptDataItem&, int32_t) {}

bool setupScroll(StillFrameData&, StillFrameScriptDataItem& item, const char*, const char*, const char*)
{
    return missing("scrolling", item);
}

} // namespace kv::loader_calls
