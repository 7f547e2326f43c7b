// A device set for tests: devices are scripted (type, names, objects, the
// result each set-up call answers) and data are queued by the test, also
// after the engine opened the device. The device buffer keeps its size as
// a real one does: data beyond it are lost.
#pragma once

#include "platform/input/InputSystem.h"

#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace kv::platform {

struct FakeInputDevice {
    InputDeviceInfo info;
    std::vector<InputObjectInfo> objects;
    // What each call answers; a data format of NONE answers
    // INPUT_ERR_INVALID_PARAM whatever is set here.
    InputResult createResult = INPUT_OK;
    InputResult capsResult = INPUT_OK;
    InputResult objectsResult = INPUT_OK;
    InputResult formatResult = INPUT_OK;
    InputResult bufferResult = INPUT_OK;
    InputResult dataResult = INPUT_OK;

    // State the engine leaves behind.
    bool created = false;
    bool acquired = false;
    int32_t acquireCalls = 0;
    int32_t reads = 0;
    uint32_t bufferSize = 0;
    InputDataFormat format = InputDataFormat::NONE;

    // Queues a datum; dropped once the buffer (when sized) is full.
    void push(uint32_t offset, uint32_t data);
    std::deque<InputDatum> buffer;
};

class FakeInputSystem final : public InputSystem {
public:
    std::vector<InputDeviceInfo> enumDevices() override;
    InputResult createDevice(const InputDeviceInfo& device, std::unique_ptr<InputDeviceHandle>& out) override;
    void setRelativeMouse(bool relative) override { relativeMouse = relative; }
    bool keyDown(uint32_t scanCode) const override { return keysDown.count(scanCode) != 0; }
    bool mouseButtonDown(int32_t button) const override { return buttonsDown.count(button) != 0; }

    // A device of the type with the objects its standard format has (a mouse
    // X, Y, wheel and four buttons; a keyboard no objects listed; a joystick
    // two axes, a slider and `buttons` buttons).
    FakeInputDevice& addDevice(uint32_t type, const std::string& name, int32_t buttons = 4);
    // An opener the engine owns; the devices stay this object's.
    InputSystemOpener opener();

    InputResult openResult = INPUT_OK;
    bool relativeMouse = false;
    // The physical state the test sets.
    std::set<uint32_t> keysDown;
    std::set<int32_t> buttonsDown;
    int32_t opens = 0;
    std::vector<std::shared_ptr<FakeInputDevice>> devices;
};

} // namespace kv::platform
