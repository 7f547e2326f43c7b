// Result codes of the graphics layer. The numeric values are the ones the
// renderer has always compared and logged; each has a name and a descriptive
// English text for messages.
#pragma once

#include <cstdint>
#include <initializer_list>

namespace kv::platform {

enum [[nodiscard]] GfxResult : uint32_t {
    GFX_OK = 0,
    GFX_ERR_WRONG_TEXTURE_FORMAT = 0x88760818,
    GFX_ERR_UNSUPPORTED_COLOR_OPERATION = 0x88760819,
    GFX_ERR_UNSUPPORTED_COLOR_ARG = 0x8876081A,
    GFX_ERR_UNSUPPORTED_ALPHA_OPERATION = 0x8876081B,
    GFX_ERR_UNSUPPORTED_ALPHA_ARG = 0x8876081C,
    GFX_ERR_TOO_MANY_OPERATIONS = 0x8876081D,
    GFX_ERR_CONFLICTING_TEXTURE_FILTER = 0x8876081E,
    GFX_ERR_UNSUPPORTED_FACTOR_VALUE = 0x8876081F,
    GFX_ERR_CONFLICTING_RENDER_STATE = 0x88760821,
    GFX_ERR_UNSUPPORTED_TEXTURE_FILTER = 0x88760822,
    GFX_ERR_CONFLICTING_TEXTURE_PALETTE = 0x88760826,
    GFX_ERR_DRIVER_INTERNAL_ERROR = 0x88760827,
    GFX_ERR_NOT_FOUND = 0x88760866,
    GFX_ERR_MORE_DATA = 0x88760867,
    GFX_ERR_DEVICE_LOST = 0x88760868,
    GFX_ERR_DEVICE_NOT_RESET = 0x88760869,
    GFX_ERR_NOT_AVAILABLE = 0x8876086A,
    GFX_ERR_OUT_OF_VIDEO_MEMORY = 0x8876017C,
    GFX_ERR_INVALID_DEVICE = 0x8876086B,
    GFX_ERR_INVALID_CALL = 0x8876086C,
    GFX_ERR_DRIVER_INVALID_CALL = 0x8876086D,
    GFX_ERR_WAS_STILL_DRAWING = 0x8876021C,
    GFX_ERR_OUT_OF_MEMORY = 0x8007000E,
};

inline bool gfxSucceeded(GfxResult result) { return result == GFX_OK; }
inline bool gfxFailed(GfxResult result) { return result != GFX_OK; }
// True when every result succeeded. The calls of a braced list run in order,
// so a sequence of state changes can be checked as one.
inline bool gfxAllSucceeded(std::initializer_list<GfxResult> results)
{
    for (GfxResult result : results) {
        if (result != GFX_OK) {
            return false;
        }
    }
    return true;
}

// "GFX_ERR_DEVICE_LOST" and so on; "Unknown Error" for a value not listed.
const char* gfxResultName(GfxResult result);
// The descriptive text; "Unknown Error" for a value not listed.
const char* gfxResultText(GfxResult result);
// Every listed code, GFX_OK first; for tables and tests.
int32_t gfxResultCount();
GfxResult gfxResultAt(int32_t index);

} // namespace kv::platform
