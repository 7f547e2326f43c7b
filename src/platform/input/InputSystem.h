// The game's input devices in the shape of a buffered device set: the devices
// are enumerated (a type byte, names, their axes and buttons), each is created,
// given a standard data format and a buffer size, acquired, polled and read as
// a list of {offset, data} pairs. Every call answers a device-set result value
// (INPUT_OK or one of the INPUT_ERR_* below), so the engine reports failures
// with one table of texts whatever the backend.
//
// The offsets are those of the standard formats: a mouse reports X 0x00,
// Y 0x04, the wheel 0x08 and buttons 0x0C..0x0F; a keyboard reports the key's
// scan code (0x01 Esc .. 0xDD, extended keys from 0x9C); a joystick reports its
// axes at 0x00..0x14, sliders at 0x18 and 0x1C and button n at 0x30 + n. Keys
// and buttons carry 0x80 when down and 0 when up; mouse axes carry relative
// movement, joystick axes an absolute position 0..65535.
//
// The real backend is SDL (openInputSystem), fed by the window system's one
// event pump; tests use FakeInputSystem.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace kv::platform {

using InputResult = int32_t;

inline constexpr InputResult INPUT_OK = 0;
inline constexpr InputResult INPUT_SETTINGS_NOT_SAVED = 0x0000000B;
inline constexpr InputResult INPUT_WRITE_PROTECT = 0x00000013;
inline constexpr InputResult INPUT_ERR_NO_INTERFACE = static_cast<InputResult>(0x80004002u);
inline constexpr InputResult INPUT_ERR_POINTER = static_cast<InputResult>(0x80004003u);
inline constexpr InputResult INPUT_ERR_UNSUPPORTED = static_cast<InputResult>(0x80004001u);
inline constexpr InputResult INPUT_ERR_DEVICE_NOT_REGISTERED = static_cast<InputResult>(0x80040154u);
inline constexpr InputResult INPUT_ERR_NOT_BUFFERED = static_cast<InputResult>(0x80040207u);
inline constexpr InputResult INPUT_ERR_OTHER_APP_HAS_PRIORITY = static_cast<InputResult>(0x80070005u);
inline constexpr InputResult INPUT_ERR_NOT_ACQUIRED = static_cast<InputResult>(0x8007000Cu);
inline constexpr InputResult INPUT_ERR_OUT_OF_MEMORY = static_cast<InputResult>(0x8007000Eu);
inline constexpr InputResult INPUT_ERR_NOT_INITIALIZED = static_cast<InputResult>(0x80070015u);
inline constexpr InputResult INPUT_ERR_INPUT_LOST = static_cast<InputResult>(0x8007001Eu);
inline constexpr InputResult INPUT_ERR_INVALID_PARAM = static_cast<InputResult>(0x80070057u);
inline constexpr InputResult INPUT_ERR_ACQUIRED = static_cast<InputResult>(0x800700AAu);
inline constexpr InputResult INPUT_ERR_OLD_VERSION = static_cast<InputResult>(0x8007047Eu);
inline constexpr InputResult INPUT_ERR_BETA_VERSION = static_cast<InputResult>(0x80070481u);

inline constexpr bool inputSucceeded(InputResult result) { return result >= 0; }

// The low byte of a device's type.
enum InputDeviceType : uint32_t {
    INPUT_DEVICE_MOUSE = 0x12,
    INPUT_DEVICE_KEYBOARD = 0x13,
    INPUT_DEVICE_JOYSTICK = 0x14,
    INPUT_DEVICE_GAMEPAD = 0x15,
    INPUT_DEVICE_DRIVING = 0x16,
};

enum class InputObjectType : uint8_t { X_AXIS, Y_AXIS, Z_AXIS, RX_AXIS, RY_AXIS, RZ_AXIS, SLIDER, BUTTON, KEY, HAT };

struct InputObjectInfo {
    InputObjectType type = InputObjectType::BUTTON;
    uint32_t offset = 0;
    std::string name;
};

struct InputDeviceInfo {
    // Identifies the device to createDevice; meaningful to the backend only.
    int64_t instance = 0;
    uint32_t type = 0;
    std::string instanceName;
    std::string productName;
};

struct InputDeviceCaps {
    int32_t axes = 0;
    int32_t buttons = 0;
    int32_t hats = 0;
};

enum class InputDataFormat : uint8_t { MOUSE, KEYBOARD, JOYSTICK, NONE };

struct InputDatum {
    uint32_t offset = 0;
    uint32_t data = 0;
};

// One opened device. Data arrive in the device's buffer from creation on;
// once the buffer holds its size, newer data are lost.
class InputDeviceHandle {
public:
    virtual ~InputDeviceHandle() = default;
    virtual InputResult getCapabilities(InputDeviceCaps& caps) = 0;
    virtual InputResult enumObjects(std::vector<InputObjectInfo>& objects) = 0;
    // INPUT_ERR_INVALID_PARAM for a format the device cannot give (NONE).
    virtual InputResult setDataFormat(InputDataFormat format) = 0;
    virtual InputResult setBufferSize(uint32_t data) = 0;
    virtual InputResult acquire() = 0;
    virtual InputResult unacquire() = 0;
    virtual InputResult poll() = 0;
    // Moves up to out.size() buffered data, oldest first, into out; `count`
    // is how many. INPUT_ERR_NOT_ACQUIRED before acquire.
    virtual InputResult getDeviceData(std::span<InputDatum> out, uint32_t& count) = 0;
};

class InputSystem {
public:
    virtual ~InputSystem() = default;
    // The attached devices: the mouse, the keyboard, then the others.
    virtual std::vector<InputDeviceInfo> enumDevices() = 0;
    virtual InputResult createDevice(const InputDeviceInfo& device, std::unique_ptr<InputDeviceHandle>& out) = 0;
    // Relative pointer movement without a visible cursor (a mouse-look
    // camera), or the ordinary cursor.
    virtual void setRelativeMouse(bool relative) = 0;
    // Whether the keyboard key of that scan code, or the mouse button (0
    // left .. 3), is physically down now, as the events seen so far tell.
    virtual bool keyDown(uint32_t scanCode) const = 0;
    virtual bool mouseButtonDown(int32_t button) const = 0;
};

// Opens the device set: answers a result and the set. Tests give the engine
// their own opener.
using InputSystemOpener = std::function<InputResult(std::unique_ptr<InputSystem>& out)>;

// SDL's keyboard, mouse and joysticks, fed by the SDL window system's event
// pump (which must be open while devices are read).
InputResult openInputSystem(std::unique_ptr<InputSystem>& out);

} // namespace kv::platform
