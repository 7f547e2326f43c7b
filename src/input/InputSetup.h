// The tuning values of input: the scales of pointer movement (the user's
// mouse and camera sensitivity, the camera's inversion, the wheel) and the
// timing of the virtual buttons.
#pragma once

#include <array>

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
    // Seconds: the buttons' hold limit (hold, short release and double-press
    // window) and the period of a repeating button.
    float buttonHoldLimit = 0.5f;
    float buttonRepeatPeriod = 0.5f;
};

} // namespace kv
