#include "input/InputVirtualPointer.h"

#include "input/InputHost.h"

#include <algorithm>
#include <cmath>

namespace kv {

namespace {

// Scripts may move the cursor anywhere: the system cursor's warp keeps to
// what a window coordinate can hold.
int32_t windowCoordinate(float value)
{
    return static_cast<int32_t>(std::clamp(value, -1.0e9f, 1.0e9f));
}

} // namespace

void InputVirtualPointer::setLimits(float newMinX, float newMinY, float newMaxX, float newMaxY)
{
    minX = newMinX < 0.0f ? x : newMinX;
    minY = newMinY < 0.0f ? y : newMinY;
    maxX = newMaxX < 0.0f ? x : newMaxX;
    maxY = newMaxY < 0.0f ? y : newMaxY;
    clamp();
}

void InputVirtualPointer::clamp()
{
    x = std::min(std::max(x, minX), maxX);
    y = std::min(std::max(y, minY), maxY);
}

void InputVirtualPointer::set(float newX, float newY)
{
    // A coordinate that is not a number keeps the current one.
    x = std::isnan(newX) ? x : newX;
    y = std::isnan(newY) ? y : newY;
    platform::Window* window = host_ ? host_->window() : nullptr;
    if (window) {
        // The origin is the client area's corner, so no frame or caption
        // enters the sum.
        const platform::ScreenSize client = window->clientSize();
        const float w = static_cast<float>(client.width);
        const float h = static_cast<float>(client.height);
        window->warpCursor({windowCoordinate(w * x * (1.0f / SCREEN_WIDTH)),
                            windowCoordinate(h * y * (1.0f / SCREEN_HEIGHT))});
    }
    clamp();
}

void InputVirtualPointer::setCursorFromFile(const std::string& name)
{
    cursorName = name;
    if (host_)
        host_->createCursor(name);
}

void InputVirtualPointer::updateFromSystemCursor()
{
    if (!enabled || !host_)
        return;
    platform::Window* window = host_->window();
    if (!window)
        return;
    const platform::CursorPoint cursor = window->cursorPosition();
    const platform::ScreenSize mode = host_->displayMode();
    platform::ScreenSize area = host_->fullScreen() ? mode : window->clientSize();
    area.width = std::max(area.width, 1);
    area.height = std::max(area.height, 1);
    float offsetY = 0.0f;
    if (mode.width > 0 && mode.height > 0) {
        const float width = static_cast<float>(mode.width);
        const float height = static_cast<float>(mode.height);
        const float aspect = width / height;
        const float reference = mode.width > mode.height ? aspect : LETTERBOX_ASPECT;
        if (aspect < reference)
            offsetY = (height - width / reference) * 0.5f;
    }
    // x is whole: an integer division, as the 2D layer's hit tests expect.
    x = static_cast<float>(cursor.x * static_cast<int32_t>(SCREEN_WIDTH) / area.width);
    y = (static_cast<float>(cursor.y) - offsetY) * SCREEN_HEIGHT / static_cast<float>(area.height);
    clamp();
}

} // namespace kv
