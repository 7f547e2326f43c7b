// Stand-in until the virtual devices are built: the tuning values that scale
// pointer movement (the user's mouse and camera sensitivity, the camera's
// inversion) and the 73 virtual buttons' bindings. The pointer, its motion
// and the buttons' states come with the input devices.
#pragma once

#include "input/InputVirtualButton.h"

#include <array>
#include <cstdint>

namespace kv {

struct InputSetup {
    // The user's mouse setting s (0..100) as 0.1 + 0.014 s, in both values.
    std::array<float, 2> mouseSensitivity{0.8f, 0.8f};
    // The x and y scale of pointer movement: the user's camera setting c
    // (0..100) as 0.05 + 0.004 c.
    std::array<float, 2> cameraSensitivity{0.25f, 0.25f};
    float wheelScale = 0.25f;
    // Negates vertical pointer movement.
    bool invertCamera = false;
    // Seconds: the buttons' hold limit and the period of a repeating button.
    float buttonHoldLimit = 0.5f;
    float buttonRepeatPeriod = 0.5f;
};

class InputVirtualDevices {
public:
    const InputSetup& setup() const { return setup_; }
    // The scales the user's settings give: each value into both axes.
    void setSensitivities(float mouse, float camera, bool invertCamera);

    InputVirtualButtons& buttons() { return buttons_; }
    const InputVirtualButtons& buttons() const { return buttons_; }

private:
    InputSetup setup_;
    InputVirtualButtons buttons_{};
};

} // namespace kv
