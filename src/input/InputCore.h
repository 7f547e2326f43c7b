// Stand-in until the input subsystem is built: an input core with no devices
// and no buttons bound, and the settings readers of the input parts.
#pragma once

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

private:
    uint32_t modifiers_ = 0;
};

void readThirdPersonCameraSettings(IniConfig& settings); // camera
void readDefaultKeyMap(IniConfig& settings);             // setup-defaults

} // namespace kv
