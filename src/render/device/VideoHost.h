// What the display side of the renderer needs of the game around it: the
// main window raised once a device exists, the end of the game when no
// device can be made, the colours the view is cleared with, the settings
// tree, the path table (the cursor's folder), the clock it waits on between
// attempts, the script events around a device that is made again, and the
// user's cursor setting. The renderer's host (RenderHost) extends it.
#pragma once

#include <array>
#include <cstdint>

namespace kv::platform {
class Clock;
}

namespace kv {

class IniConfig;
class PathTable;

class VideoHost {
public:
    // The main window shown, brought to the front and given the focus.
    virtual void raiseWindow() = 0;
    // No device can be made, not even with the safe settings: the game ends,
    // and the process reports the failure.
    virtual void quitOnDeviceFailure() = 0;
    // The colour the game view is cleared with: red, green, blue.
    virtual std::array<float, 3> clearColor() const = 0;
    // The term A the alpha of the view's clears comes from: (A + 1) / 2.
    virtual float clearAlphaTerm() const = 0;
    virtual const IniConfig& renderSettings() const = 0;
    // The shader core names its package in it; the cursor's folder is read from it.
    virtual PathTable& renderPaths() = 0;
    // Waits between attempts to make a device.
    virtual platform::Clock& renderClock() = 0;
    // Around a device made again: game.onStartReload before the device
    // objects are made again; after them the script events flow again and
    // game.onFinishReload runs.
    virtual void startReload() = 0;
    virtual void finishReload() = 0;
    // A device was made, or made again: the pointer sets its cursor on it.
    virtual void deviceOpened() = 0;
    // The user's cursor setting (settings/custom_cursor): 0 the hardware
    // cursor, anything else the game's own.
    virtual int32_t customCursor() const = 0;

protected:
    ~VideoHost() = default;
};

} // namespace kv
