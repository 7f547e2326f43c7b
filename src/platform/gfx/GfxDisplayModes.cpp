/*
 * Drops undersized and repeated modes from a list and sorts the rest, or picks the modes of one
 * format, keeping their order.
 */
#include "platform/gfx/GfxDisplayModes.h"

#include <algorithm>
#include <tuple>

namespace kv::platform {

std::vector<GfxDisplayMode> gfxFilterModes(const std::vector<GfxDisplayMode>& modes)
{
    std::vector<GfxDisplayMode> result;
    for (const GfxDisplayMode& mode : modes) {
        if (mode.width < GFX_MIN_MODE_WIDTH || mode.height < GFX_MIN_MODE_HEIGHT) {
            continue;
        }
        if (std::find(result.begin(), result.end(), mode) == result.end()) {
            result.push_back(mode);
        }
    }
    // Format is not part of the sort key, so modes differing only in format tie, and the stable
    // sort leaves them in the order they came.
    std::stable_sort(result.begin(), result.end(), [](const GfxDisplayMode& a, const GfxDisplayMode& b) {
        return std::tie(a.width, a.height, a.refreshRate) < std::tie(b.width, b.height, b.refreshRate);
    });
    return result;
}

std::vector<GfxDisplayMode> gfxModesOfFormat(const std::vector<GfxDisplayMode>& modes, GfxFormat format)
{
    std::vector<GfxDisplayMode> result;
    std::copy_if(modes.begin(), modes.end(), std::back_inserter(result),
        [format](const GfxDisplayMode& mode) { return mode.format == format; });
    return result;
}

} // namespace kv::platform
