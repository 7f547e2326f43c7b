// A vertex declaration made by a device from a list of elements.
#pragma once

#include "platform/gfx/GfxResource.h"
#include "platform/gfx/GfxVertexElement.h"

namespace kv::platform {

class GfxVertexDeclaration : public GfxResource {
public:
    GfxVertexDeclaration(std::shared_ptr<GfxDeviceLink> link, std::vector<GfxVertexElement> elements)
        : GfxResource(std::move(link)), elements_(std::move(elements))
    {
    }

    const std::vector<GfxVertexElement>& elements() const { return elements_; }
    GfxResourceType resourceType() const override { return GFX_RESOURCE_VERTEXDECLARATION; }
    GfxPool pool() const override { return GFX_POOL_MANAGED; }

private:
    std::vector<GfxVertexElement> elements_;
};

} // namespace kv::platform
