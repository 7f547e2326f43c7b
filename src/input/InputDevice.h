// The device layer: opens every attached device of the device set, reads each
// one's buffered data once a frame and turns every datum into an engine key
// code. Axis data move the pointer and the wheel; key and button data queue
// per device and reach the virtual buttons one per device and frame.
#pragma once

#include "input/DeviceKeyTables.h"
#include "platform/input/InputSystem.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace kv {

class CurrentTime;

// Where the data of the devices go (the input core).
class InputDeviceSink {
public:
    virtual bool inputLocked() const = 0;
    virtual void keyEvent(const CurrentTime& time, int32_t code, bool down) = 0;
    // Relative pointer movement; the cursor then re-reads the system cursor.
    virtual void pointerMove(float x, float y) = 0;
    virtual void wheel(float value) = 0;
    // A device is being opened: the cursor takes the picture "pointer".
    virtual void deviceOpening() = 0;
    // A mouse was set up: the hardware cursor is shown.
    virtual void mouseOpened() = 0;
    // The end of every read of every device: the hardware cursor refreshed.
    virtual void deviceRead() = 0;
    virtual bool resourceLog() const = 0;
    virtual void sleepMilliseconds(int32_t milliseconds) = 0;

protected:
    ~InputDeviceSink() = default;
};

struct InputKeyEvent {
    int32_t code = 0;
    bool down = false;
};

struct InputDeviceRecord {
    std::deque<InputKeyEvent> pending;
    platform::InputDeviceCaps caps;
    bool acquired = false;
    std::unique_ptr<platform::InputDeviceHandle> device;
    std::vector<platform::InputObjectInfo> axes;
    std::vector<platform::InputObjectInfo> buttons;
    platform::InputDeviceInfo info;
    InputDeviceKind kind = INPUT_KIND_MOUSE;
    bool enabled = false;
};

class InputDevice {
public:
    static constexpr uint32_t BUFFER_SIZE = 40;
    static constexpr size_t READ_CAPACITY = 500;
    // Axis data above this magnitude are positions, not movement.
    static constexpr float AXIS_LIMIT = 1000.0f;
    static constexpr int32_t FLUSH_SLEEP_MILLISECONDS = 100;

    explicit InputDevice(platform::InputSystemOpener opener = platform::openInputSystem)
        : opener_(std::move(opener))
    {
    }
    ~InputDevice() { release(); }
    InputDevice(const InputDevice&) = delete;
    InputDevice& operator=(const InputDevice&) = delete;

    void setSink(InputDeviceSink* sink) { sink_ = sink; }
    void setOpener(platform::InputSystemOpener opener) { opener_ = std::move(opener); }

    // The device set alone; logs and answers false when it cannot be made.
    [[nodiscard]] bool initializeInterface();
    // Releases everything, opens the device set and every attached device it
    // can set up, and logs the list; false only without a device set.
    [[nodiscard]] bool initialize();
    void release();
    void readAll(const CurrentTime& time);
    void readDevice(InputDeviceRecord& record, const CurrentTime& time, bool discard);
    // Drains every device without delivering key events.
    void flush(const CurrentTime& time);

    // Relative mouse mode of the device set, when there is one.
    void setRelativeMouse(bool relative);
    // Physical state; false without a device set.
    bool keyDown(uint32_t scanCode) const { return system_ && system_->keyDown(scanCode); }
    bool mouseButtonDown(int32_t button) const { return system_ && system_->mouseButtonDown(button); }

    std::vector<InputDeviceRecord>& records() { return records_; }
    bool hasInterface() const { return system_ != nullptr; }

private:
    void onEnumDevice(const platform::InputDeviceInfo& info);
    bool setupDevice(InputDeviceRecord& record);
    bool openDevice(InputDeviceRecord& record);
    bool queryDevice(InputDeviceRecord& record);
    void releaseDevice(InputDeviceRecord& record);

    platform::InputSystemOpener opener_;
    InputDeviceSink* sink_ = nullptr;
    std::unique_ptr<platform::InputSystem> system_;
    std::vector<InputDeviceRecord> records_;
    bool relativeMouse_ = false;
};

} // namespace kv
