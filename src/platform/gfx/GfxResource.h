// Base of everything a device creates. The creator owns a resource through a
// unique_ptr; the device only refers to what is bound. When a resource dies
// first it tells its device (through a link the device clears when it dies
// first), so no binding is ever left pointing at freed memory.
#pragma once

#include "platform/gfx/GfxTypes.h"

#include <memory>

namespace kv::platform {

class GfxResource;

class GfxResourceOwner {
public:
    virtual void resourceDestroyed(const GfxResource* resource) = 0;

protected:
    ~GfxResourceOwner() = default;
};

// Shared by a device and everything it created; the device clears it.
struct GfxDeviceLink {
    GfxResourceOwner* owner = nullptr;
};

class GfxResource {
public:
    explicit GfxResource(std::shared_ptr<GfxDeviceLink> link) : link_(std::move(link)) {}
    virtual ~GfxResource();
    GfxResource(const GfxResource&) = delete;
    GfxResource& operator=(const GfxResource&) = delete;

    virtual GfxResourceType resourceType() const = 0;
    virtual GfxPool pool() const = 0;

    // False once the device that made it is gone.
    bool deviceAlive() const { return link_ && link_->owner != nullptr; }
    const GfxDeviceLink* link() const { return link_.get(); }

private:
    std::shared_ptr<GfxDeviceLink> link_;
};

} // namespace kv::platform
