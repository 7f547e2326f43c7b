// The root of input, the one input object the game holds: the device set, the
// script-visible state (cursor, pointer movement, virtual buttons, tuning),
// the pointer camera control and the three camera rigs. Once a frame it reads
// the devices and routes the gathered pointer movement to a camera or rig by
// the camera mode; it resets input around loading and scene changes and locks
// input on request.
#pragma once

#include "input/CameraRigs.h"
#include "input/InputCameraControl.h"
#include "input/InputDevice.h"
#include "input/InputVirtualDevices.h"

#include <cstdint>

namespace kv {

class CurrentTime;
class DataStream;
class IniConfig;
class InputHost;
class VideoDevice;

// Engine key code of RETURN.
inline constexpr int32_t ENGINE_KEY_RETURN = 133;

class InputCore final : private InputDeviceSink {
public:
    static constexpr uint32_t FLAG_INITIALIZED = 0x1;
    static constexpr uint32_t FLAG_LOCKED = 0x2;
    static constexpr float START_DISTANCE = 3.0f;

    explicit InputCore(platform::InputSystemOpener opener = platform::openInputSystem);
    ~InputCore();
    InputCore(const InputCore&) = delete;
    InputCore& operator=(const InputCore&) = delete;

    void setHost(InputHost* host);

    // Opens the devices (false when there is no device set), puts the
    // pointer control on its start pose.
    [[nodiscard]] bool Initialize();
    // The frame's input step.
    void update(const CurrentTime& time);
    // The saved record: the three rigs, the cursor, the pointer movement and
    // the buttons. Bytes moved or the first negative stream result; after
    // reading, the movement is 0 and the buttons are reset.
    [[nodiscard]] int32_t write(DataStream& out) const;
    [[nodiscard]] int32_t read(DataStream& in);
    void release();
    // Drains the devices without delivering key events.
    void flush();
    void resetCameras(const CurrentTime& time);
    // Enables pointer movement and the cursor by the camera mode's class,
    // resets the main controller and places the pointer control on the
    // scene's camera.
    void applyCameraMode();
    // Pointer movement and the buttons' state cleared.
    void clearState();
    // Flush, the cameras reset, pointer movement and the buttons cleared.
    void reset(const CurrentTime& time);

    void lock();
    void unlock();
    bool isLocked() const { return (flags_ & FLAG_LOCKED) != 0; }
    bool locked() const { return isLocked(); }
    uint32_t flags() const { return flags_; }

    // Reads the system cursor into the virtual pointer (window activated or moved).
    void updatePointerFromSystemCursor() { virtualDevices_.cursor().updateFromSystemCursor(); }
    // The video device was made, or made again: it gets the hardware cursor.
    void deviceOpened(VideoDevice& device);
    // The modifier keys held (INPUT_MODIFIER_*).
    uint32_t modifierState() const { return virtualDevices_.keys().modifierMask(); }

    InputDevice& device() { return device_; }
    InputVirtualDevices& virtualDevices() { return virtualDevices_; }
    const InputVirtualDevices& virtualDevices() const { return virtualDevices_; }
    InputCameraControl& cameraControl() { return cameraControl_; }
    CharacterCameraRig& characterRig() { return characterRig_; }
    CharacterCameraRig& thirdPersonRig() { return thirdPersonRig_; }
    FreeCameraRig& freeRig() { return freeRig_; }

private:
    // InputDeviceSink
    bool inputLocked() const override { return isLocked(); }
    void keyEvent(const CurrentTime& time, int32_t code, bool down) override;
    void pointerMove(float x, float y) override;
    void wheel(float value) override;
    void deviceOpening() override;
    void mouseOpened() override;
    void deviceRead() override;
    bool resourceLog() const override;
    void sleepMilliseconds(int32_t milliseconds) override;

    void routePointer(int32_t route, bool controllerAllowed, float dx, float dy, float wheel,
                      const CurrentTime& time);
    void moveController(bool allowed, float dx, float dy, float wheel, const CurrentTime& time);
    // Relative mouse mode exactly while movement gathers without a cursor.
    void updateRelativeMouse();

    InputHost* host_ = nullptr;
    uint32_t flags_ = 0;
    InputDevice device_;
    InputVirtualDevices virtualDevices_;
    InputCameraControl cameraControl_;
    CharacterCameraRig characterRig_;
    CharacterCameraRig thirdPersonRig_;
    FreeCameraRig freeRig_;
};

// The default key names of section setup-defaults (def_<button>_btn0 and
// _btn1), kept for every later use of the default map.
void readDefaultKeyMap(IniConfig& settings); // setup-defaults

} // namespace kv
