/*
 * Reports the birth and death of surfaces and textures to the content stamp, and the death of any
 * resource to its device.
 */
#include "platform/gfx/GfxResource.h"

#include "platform/gfx/GfxContentStamp.h"
#include "platform/gfx/GfxSurface.h"
#include "platform/gfx/GfxTexture.h"

namespace kv::platform {

GfxResource::~GfxResource()
{
    // The derived parts are already destroyed here, so the owner may use the pointer only to find
    // bindings.
    if (link_ && link_->owner) {
        link_->owner->resourceDestroyed(this);
    }
}

GfxSurface::GfxSurface(std::shared_ptr<GfxDeviceLink> link) : GfxResource(std::move(link))
{
    gfxContentWritten();
}

GfxSurface::~GfxSurface()
{
    gfxContentWritten();
}

GfxBaseTexture::GfxBaseTexture(std::shared_ptr<GfxDeviceLink> link) : GfxResource(std::move(link))
{
    gfxContentWritten();
}

GfxBaseTexture::~GfxBaseTexture()
{
    gfxContentWritten();
}

} // namespace kv::platform
