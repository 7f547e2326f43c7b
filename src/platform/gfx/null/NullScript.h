// Scripted results of the null backend: a call can be told to fail the next
// n times with a given result (out of video memory, invalid call, ...), and
// the device can be put into the lost and not-reset states.
#pragma once

#include "platform/gfx/GfxResult.h"

#include <map>
#include <string>

namespace kv::platform {

class NullScript {
public:
    // The next `times` calls named `call` return `result` and do nothing.
    void failNext(const std::string& call, GfxResult result, int32_t times = 1);
    // The same after `after` calls named `call` have gone ahead: a device
    // that is made once and then cannot be made again.
    void failAfter(const std::string& call, int32_t after, GfxResult result, int32_t times = 1);
    // Every later call named `call` fails, until cleared.
    void failAlways(const std::string& call, GfxResult result);
    void clear(const std::string& call);
    // GFX_OK when the call is to go ahead, else the scripted failure (used up).
    GfxResult take(const std::string& call);

    // What testCooperativeLevel reports: GFX_OK, GFX_ERR_DEVICE_LOST or
    // GFX_ERR_DEVICE_NOT_RESET (or any other scripted code).
    void setCooperativeLevel(GfxResult result) { cooperativeLevel_ = result; }
    GfxResult cooperativeLevel() const { return cooperativeLevel_; }

private:
    struct Failure {
        GfxResult result = GFX_OK;
        int32_t times = 0; // -1: always
        int32_t after = 0; // calls that still go ahead first
    };
    std::map<std::string, Failure> failures_;
    GfxResult cooperativeLevel_ = GFX_OK;
};

} // namespace kv::platform
