// Stand-in until the input devices are built: a device set that opens
// nothing. Making the devices again is how a change of the user's cursor
// setting reaches them, so the call is recorded.
#pragma once

namespace kv {

class InputDevice {
public:
    // Releases and reopens every attached device; true, as a machine
    // without devices still has input.
    [[nodiscard]] bool initialize();
};

} // namespace kv
