// A device of the null graphics backend for the targets whose readers create
// resources: the whole path runs, nothing needs a display.
#pragma once

#include "platform/gfx/null/NullSystem.h"

#include <memory>

namespace kv::fuzz {

class NullGfx {
public:
    NullGfx();
    // Null when the backend refused to make a device.
    platform::GfxDevice* device() { return device_.get(); }

private:
    platform::NullSystem system_;
    std::unique_ptr<platform::GfxDevice> device_;
};

} // namespace kv::fuzz
