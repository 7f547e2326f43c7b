// Stand-in until the input subsystem is built: an input core with no devices,
// the pointer's scales and the buttons' bindings that the user's setup reads
// and writes, and the settings readers of the input parts.
#pragma once

#include "input/InputDevice.h"
#include "input/InputVirtualDevices.h"

#include <cstdint>

namespace kv {

class CurrentTime;
class DataStream;
class IniConfig;
class VideoDevice;

// Modifier bits of the input device's state.
inline constexpr uint32_t INPUT_MODIFIER_ALT = 0x12;
inline constexpr uint32_t INPUT_MODIFIER_OTHERS = 0x6c;
// Engine key code of RETURN.
inline constexpr int32_t ENGINE_KEY_RETURN = 133;

class InputCore {
public:
    bool Initialize() { return true; }
    void update(const CurrentTime& time);
    [[nodiscard]] int32_t write(DataStream& out) const;
    [[nodiscard]] int32_t read(DataStream& in);
    void release() {}
    // Drops the buffered device data not yet read.
    void flush();
    // The input-driven cameras back to their rest state.
    void resetCameras(const CurrentTime& time);
    // Pointer accumulators and every virtual button cleared.
    void clearState();
    // Everything above, after a saved game was read.
    void reset(const CurrentTime& time);

    // Reads the system cursor into the virtual pointer.
    void updatePointerFromSystemCursor() {}
    // The video device was made, or made again: the pointer gives it the
    // hardware cursor, as every read of the pointer's device will once the
    // input devices exist.
    void deviceOpened(VideoDevice& device);
    // The device's modifier state (INPUT_MODIFIER_*); set by the window layer
    // until the input devices exist.
    uint32_t modifierState() const { return modifiers_; }
    void setModifierState(uint32_t modifiers) { modifiers_ = modifiers; }
    bool locked() const { return false; }

    InputDevice& device() { return device_; }
    InputVirtualDevices& virtualDevices() { return virtualDevices_; }
    const InputVirtualDevices& virtualDevices() const { return virtualDevices_; }

private:
    uint32_t modifiers_ = 0;
    InputDevice device_;
    InputVirtualDevices virtualDevices_;
};

void readThirdPersonCameraSettings(IniConfig& settings); // camera
// The default key names of section setup-defaults (def_<button>_btn0 and
// _btn1), kept for every later use of the default map.
void readDefaultKeyMap(IniConfig& settings);             // setup-defaults

} // namespace kv
