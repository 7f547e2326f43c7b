// What the null system, its devices and their resources share: the call
// recorder, the scripted results and the counter that numbers resources.
// Resources hold it too, so they can record after their device is gone.
#pragma once

#include "platform/gfx/GfxResource.h"
#include "platform/gfx/null/GfxCallLog.h"
#include "platform/gfx/null/NullScript.h"

namespace kv::platform {

struct NullShared {
    GfxCallLog log;
    NullScript script;
    int32_t nextId = 1;
};

// Every null resource has a number; recorded calls name resources by it.
class NullIdentified {
public:
    explicit NullIdentified(int32_t id) : id_(id) {}
    int32_t nullId() const { return id_; }

protected:
    ~NullIdentified() = default;

private:
    int32_t id_;
};

// The id of a null resource, 0 for none, -1 for a resource of another backend.
double nullIdOf(const GfxResource* resource);

} // namespace kv::platform
