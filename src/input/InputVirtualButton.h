// The virtual buttons, so far: the 73 buttons' table (the name of each in the
// settings, its behaviour flags and its default keys), the default map, the
// user's bindings in the settings (two key slots per button), and the key
// events of the devices, which keep the modifier keys' state and go to the
// engine's key routing. Pressing, holding and the buttons' script events are
// yet to come.
#pragma once

#include "input/KeyCodeNames.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace kv {

class CurrentTime;
class IniConfig;
class InputHost;

// Modifier keys held, as kept from the key events.
enum InputModifier : uint32_t {
    INPUT_MODIFIER_LALT = 0x02,
    INPUT_MODIFIER_LSHIFT = 0x04,
    INPUT_MODIFIER_LCONTROL = 0x08,
    INPUT_MODIFIER_RALT = 0x10,
    INPUT_MODIFIER_RSHIFT = 0x20,
    INPUT_MODIFIER_RCONTROL = 0x40,
};
// Either Alt, and every modifier but Alt.
inline constexpr uint32_t INPUT_MODIFIER_ALT = INPUT_MODIFIER_LALT | INPUT_MODIFIER_RALT;
inline constexpr uint32_t INPUT_MODIFIER_OTHERS =
    INPUT_MODIFIER_LSHIFT | INPUT_MODIFIER_LCONTROL | INPUT_MODIFIER_RSHIFT | INPUT_MODIFIER_RCONTROL;

inline constexpr int32_t INPUT_VIRTUAL_BUTTON_COUNT = 73;

// One button's bindings: two key codes (INPUT_ACTION_NONE when unbound) and
// its behaviour flags.
struct InputVirtualButtonValue {
    int32_t action0 = INPUT_ACTION_NONE;
    int32_t action1 = INPUT_ACTION_NONE;
    uint32_t flags = 0;
    bool operator==(const InputVirtualButtonValue&) const = default;
};

using InputVirtualButtons = std::array<InputVirtualButtonValue, INPUT_VIRTUAL_BUTTON_COUNT>;

class InputVirtualButton {
public:
    static constexpr const char* KEYS_SECTION = "keys";

    // The button's name in the settings ("forward"); "" outside the table.
    static const char* iniName(int32_t index);
    // The flags the table gives the button; 0 outside it.
    static uint32_t tableFlags(int32_t index);

    // Every button cleared, then given its flags and its default keys: the
    // names read from setup-defaults, else the table's. A name that names
    // no key is logged and leaves the slot unbound.
    static void setDefaultMap(std::span<InputVirtualButtonValue, INPUT_VIRTUAL_BUTTON_COUNT> buttons);
    // The button's two slots from <name>_0 and <name>_1 of the section: a
    // key without a value keeps the slot, a name no key has is logged and
    // keeps it.
    static void readKeys(int32_t index, InputVirtualButtonValue& value, const IniConfig& config, const char* section);
    // The bound slots into the section (locked keys stay); an unbound slot
    // writes nothing, so an older binding in the settings stays.
    static void writeKeys(int32_t index, const InputVirtualButtonValue& value, IniConfig& config,
                          const char* section);

    // The default key name of a slot (0 or 1), as read at start.
    static const std::string& defaultKeyName(int32_t index, int32_t slot);

    void setHost(InputHost* host) { host_ = host; }
    // One key event of the devices: the modifier state follows the modifier
    // keys, then the event goes to the engine's key routing.
    void keyEvent(const CurrentTime& time, int32_t code, bool down);
    // The wheel's movement; scrolling by the wheel is the buttons' to come.
    void wheelEvent(float value) { (void)value; }
    uint32_t modifierMask() const { return modifierMask_; }

private:
    InputHost* host_ = nullptr;
    uint32_t modifierMask_ = 0;
};

} // namespace kv
