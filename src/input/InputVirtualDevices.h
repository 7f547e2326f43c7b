// What scripts see of input (the object behind the script class InputCore):
// the cursor, the pointer movement the cameras take, the virtual buttons and
// the tuning values that scale movement and time the buttons.
#pragma once

#include "input/InputVirtualButton.h"
#include "input/InputVirtualPointer.h"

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

// Relative pointer and wheel movement gathered for the cameras between two
// frames; only while enabled.
struct PointerMotion {
    explicit PointerMotion(const InputSetup& tuning) : setup(tuning) {}

    void addMove(float x, float y);
    void addWheel(float w);
    void clear() { dx = dy = wheel = 0.0f; }

    bool enabled = false;
    float dx = 0.0f;
    float dy = 0.0f;
    float wheel = 0.0f;
    const InputSetup& setup;
};

class InputVirtualDevices {
public:
    InputVirtualDevices() = default;
    InputVirtualDevices(const InputVirtualDevices&) = delete;
    InputVirtualDevices& operator=(const InputVirtualDevices&) = delete;

    InputSetup& setup() { return setup_; }
    const InputSetup& setup() const { return setup_; }
    // The scales the user's settings give: each value into both axes.
    void setSensitivities(float mouse, float camera, bool invertCamera);

    InputVirtualPointer& cursor() { return cursor_; }
    const InputVirtualPointer& cursor() const { return cursor_; }
    PointerMotion& motion() { return motion_; }
    const PointerMotion& motion() const { return motion_; }
    InputVirtualButton& keys() { return keys_; }
    const InputVirtualButton& keys() const { return keys_; }

    InputVirtualButtons& buttons() { return buttons_; }
    const InputVirtualButtons& buttons() const { return buttons_; }

private:
    InputSetup setup_;
    InputVirtualPointer cursor_;
    PointerMotion motion_{setup_};
    InputVirtualButton keys_;
    InputVirtualButtons buttons_{};
};

} // namespace kv
