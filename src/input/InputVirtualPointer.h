// The cursor in the 2D interface's fixed virtual screen of 1024 x 768 units,
// whatever the window or display size: it follows the system cursor while
// enabled, scripts move it (which moves the system cursor too), it stays
// inside its limits and names the picture of the hardware cursor.
#pragma once

#include <cstdint>
#include <string>

namespace kv {

class InputHost;

class InputVirtualPointer {
public:
    static constexpr float SCREEN_WIDTH = 1024.0f;
    static constexpr float SCREEN_HEIGHT = 768.0f;
    static constexpr float DEFAULT_MAX_X = 1023.0f;
    static constexpr float DEFAULT_MAX_Y = 767.0f;
    // Display modes no wider than tall are letter-boxed against this aspect.
    static constexpr float LETTERBOX_ASPECT = 1.25f;

    void setHost(InputHost* host) { host_ = host; }

    // Each negative argument is replaced by the current x (for the x limits)
    // or y; then the position is clamped.
    void setLimits(float minX, float minY, float maxX, float maxY);
    void resetLimit() { setLimits(0.0f, 0.0f, DEFAULT_MAX_X, DEFAULT_MAX_Y); }
    // The lower limit first: with minX above maxX the result is maxX.
    void clamp();
    // Stores the position, moves the system cursor to it (unclamped), then
    // clamps the stored position.
    void set(float x, float y);
    void setCursorFromFile(const std::string& name);
    // Reads the system cursor into the virtual screen; nothing while disabled.
    void updateFromSystemCursor();

    bool enabled = false;
    float x = 100.0f;
    float y = 100.0f;
    float minX = 0.0f;
    float minY = 0.0f;
    float maxX = DEFAULT_MAX_X;
    float maxY = DEFAULT_MAX_Y;
    std::string cursorName = "zoom";

private:
    InputHost* host_ = nullptr;
};

} // namespace kv
