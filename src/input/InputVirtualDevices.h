// What scripts see of input (the object behind the script class InputCore):
// the cursor, the pointer movement the cameras take, the virtual buttons and
// the tuning values that scale movement and time the buttons.
#pragma once

#include "input/InputSetup.h"
#include "input/InputVirtualButton.h"
#include "input/InputVirtualPointer.h"

#include <array>
#include <cstdint>

namespace kv {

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

    // The buttons' bindings and state.
    InputVirtualButtons& buttons() { return keys_.values; }
    const InputVirtualButtons& buttons() const { return keys_.values; }

private:
    InputSetup setup_;
    InputVirtualPointer cursor_;
    PointerMotion motion_{setup_};
    InputVirtualButton keys_{setup_};
};

} // namespace kv
