#include "platform/gfx/GfxResource.h"

namespace kv::platform {

GfxResource::~GfxResource()
{
    if (link_ && link_->owner) {
        link_->owner->resourceDestroyed(this);
    }
}

} // namespace kv::platform
