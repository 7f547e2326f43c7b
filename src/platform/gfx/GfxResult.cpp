/*
 * Turns result codes into printable strings and lets callers walk the list of codes. One constant
 * table feeds both uses: the name and text lookups scan it for a matching code, while the count
 * and index functions expose its rows by position. Nothing here changes at run time, so the
 * functions can be called in any order and from several threads at once.
 */
#include "platform/gfx/GfxResult.h"

namespace kv::platform {

namespace {

struct ResultEntry {
    GfxResult code;
    const char* name;
    const char* text;
};

// The header promises GFX_OK first, so that row stays at index 0; the order of the rest matters
// only to callers of gfxResultAt. A code added to the enum needs a row here too, or it reads as
// "Unknown Error" and is skipped by anything that walks the list.
constexpr ResultEntry RESULTS[] = {
    {GFX_OK, "GFX_OK", "No error occurred."},
    {GFX_ERR_WRONG_TEXTURE_FORMAT, "GFX_ERR_WRONG_TEXTURE_FORMAT",
        "The pixel format of the texture surface is not valid."},
    {GFX_ERR_UNSUPPORTED_COLOR_OPERATION, "GFX_ERR_UNSUPPORTED_COLOR_OPERATION",
        "The device does not support a specified texture-blending operation for color values."},
    {GFX_ERR_UNSUPPORTED_COLOR_ARG, "GFX_ERR_UNSUPPORTED_COLOR_ARG",
        "The device does not support a specified texture-blending argument for color values."},
    {GFX_ERR_UNSUPPORTED_ALPHA_OPERATION, "GFX_ERR_UNSUPPORTED_ALPHA_OPERATION",
        "The device does not support a specified texture-blending operation for the alpha channel."},
    {GFX_ERR_UNSUPPORTED_ALPHA_ARG, "GFX_ERR_UNSUPPORTED_ALPHA_ARG",
        "The device does not support a specified texture-blending argument for the alpha channel."},
    {GFX_ERR_TOO_MANY_OPERATIONS, "GFX_ERR_TOO_MANY_OPERATIONS",
        "The application is requesting more texture-filtering operations than the device supports."},
    {GFX_ERR_CONFLICTING_TEXTURE_FILTER, "GFX_ERR_CONFLICTING_TEXTURE_FILTER",
        "The current texture filters cannot be used together."},
    {GFX_ERR_UNSUPPORTED_FACTOR_VALUE, "GFX_ERR_UNSUPPORTED_FACTOR_VALUE",
        "The device does not support the specified texture factor value."},
    {GFX_ERR_CONFLICTING_RENDER_STATE, "GFX_ERR_CONFLICTING_RENDER_STATE",
        "The currently set render states cannot be used together."},
    {GFX_ERR_UNSUPPORTED_TEXTURE_FILTER, "GFX_ERR_UNSUPPORTED_TEXTURE_FILTER",
        "The device does not support the specified texture filter."},
    {GFX_ERR_CONFLICTING_TEXTURE_PALETTE, "GFX_ERR_CONFLICTING_TEXTURE_PALETTE",
        "The current textures cannot be used simultaneously."},
    {GFX_ERR_DRIVER_INTERNAL_ERROR, "GFX_ERR_DRIVER_INTERNAL_ERROR",
        "Internal driver error. Applications should destroy and recreate the device when receiving this error."},
    {GFX_ERR_NOT_FOUND, "GFX_ERR_NOT_FOUND", "The requested item was not found."},
    {GFX_ERR_MORE_DATA, "GFX_ERR_MORE_DATA", "There is more data available than the specified buffer size can hold."},
    {GFX_ERR_DEVICE_LOST, "GFX_ERR_DEVICE_LOST",
        "The device has been lost but cannot be reset at this time. Therefore, rendering is not possible"},
    {GFX_ERR_DEVICE_NOT_RESET, "GFX_ERR_DEVICE_NOT_RESET", "The device has been lost but can be reset at this time."},
    {GFX_ERR_NOT_AVAILABLE, "GFX_ERR_NOT_AVAILABLE", "This device does not support the queried technique."},
    {GFX_ERR_OUT_OF_VIDEO_MEMORY, "GFX_ERR_OUT_OF_VIDEO_MEMORY",
        "The device does not have enough display memory to perform the operation."},
    {GFX_ERR_INVALID_DEVICE, "GFX_ERR_INVALID_DEVICE", "The requested device type is not valid."},
    {GFX_ERR_INVALID_CALL, "GFX_ERR_INVALID_CALL",
        "The method call is invalid. For example, a method's parameter may have an invalid value"},
    {GFX_ERR_DRIVER_INVALID_CALL, "GFX_ERR_DRIVER_INVALID_CALL", "The driver refused the call."},
    {GFX_ERR_WAS_STILL_DRAWING, "GFX_ERR_WAS_STILL_DRAWING",
        "The device is still drawing to or from this surface; try again later."},
    {GFX_ERR_OUT_OF_MEMORY, "GFX_ERR_OUT_OF_MEMORY", "Direct3D could not allocate sufficient memory to complete the call."},
};

// Shared by both lookups, so neither returns null and the result can go straight into a message.
constexpr const char* UNKNOWN_TEXT = "Unknown Error";

// Null means the code has no row. If a code were listed twice, the first row would win.
const ResultEntry* findEntry(GfxResult result)
{
    for (const ResultEntry& entry : RESULTS) {
        if (entry.code == result) {
            return &entry;
        }
    }
    return nullptr;
}

} // namespace

const char* gfxResultName(GfxResult result)
{
    const ResultEntry* entry = findEntry(result);
    return entry ? entry->name : UNKNOWN_TEXT;
}

const char* gfxResultText(GfxResult result)
{
    const ResultEntry* entry = findEntry(result);
    return entry ? entry->text : UNKNOWN_TEXT;
}

int32_t gfxResultCount()
{
    // Derived from the array's size, so a new row is counted without another edit.
    return static_cast<int32_t>(sizeof(RESULTS) / sizeof(RESULTS[0]));
}

GfxResult gfxResultAt(int32_t index)
{
    // An index out of range gives GFX_OK, the same as index 0, so a loop has to stop at
    // gfxResultCount() rather than wait for a special value. With 24 rows, index 23 gives
    // GFX_ERR_OUT_OF_MEMORY and index 24 gives GFX_OK.
    return index >= 0 && index < gfxResultCount() ? RESULTS[index].code : GFX_OK;
}

} // namespace kv::platform
