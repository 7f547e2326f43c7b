// The 73 virtual buttons that game logic asks for instead of physical keys,
// each bound to at most two key codes of any device. Key events of the devices
// become presses and releases, and by each button's behaviour flags button
// events (click, double press, hold begin and end, repeats); the buttons react
// themselves (walking, the pointer camera's keys and speed, running) and post
// their script event texts. The wheel posts scroll texts; Alt+F4 runs a
// script; catch mode captures the next key for rebinding. The table (the name
// of each in the settings, its flags and default keys), the default map, the
// user's bindings in the settings and the saved record live here too.
#pragma once

#include "input/KeyCodeNames.h"

#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string>

namespace kv {

class CurrentTime;
class DataStream;
class IniConfig;
class InputCameraControl;
class InputDevice;
class InputHost;
struct InputSetup;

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

// Button indices the engine itself reacts to.
enum InputVirtualButtonIndex : int32_t {
    BUTTON_SPECIAL0 = 0,
    BUTTON_SPECIAL1 = 1,
    BUTTON_ACTION = 2,
    BUTTON_FORWARD = 3,
    BUTTON_BACK = 4,
    BUTTON_LEFT = 5,
    BUTTON_RIGHT = 6,
    BUTTON_JUMP = 7,
    BUTTON_HINT = 8,
    BUTTON_SWITCHMOVE = 9,
    BUTTON_SWITCHSTANCE = 10,
    BUTTON_SWITCHCAMERA = 11,
    BUTTON_ALWAYSRUN = 12,
    BUTTON_AUTOMOVE = 13,
    BUTTON_QUIT = 72,
};

// Behaviour flags.
enum InputButtonFlag : uint32_t {
    BUTTON_CLICK_ON_PRESS = 0x01,
    BUTTON_CLICK_ON_RELEASE = 0x02,
    BUTTON_REPEAT = 0x04,
    BUTTON_BEGIN_ON_PRESS = 0x08,
    BUTTON_END_ON_RELEASE = 0x10,
    BUTTON_CLICK_ON_SHORT_RELEASE = 0x20,
    BUTTON_DOUBLE_PRESS = 0x40,
    BUTTON_HOLD = 0x80,
};

enum ButtonEventKind : int32_t {
    BUTTON_EVENT_CLICK = 0,
    BUTTON_EVENT_DOUBLE = 1,
    BUTTON_EVENT_END = 2,
    BUTTON_EVENT_BEGIN = 3,
};

// The script event texts the buttons post, in their saved order.
enum InputButtonText : int32_t {
    TEXT_ACTION, TEXT_JUMP, TEXT_HINT, TEXT_FORWARD_DOWN, TEXT_FORWARD_UP, TEXT_BACK_DOWN, TEXT_BACK_UP,
    TEXT_LEFT_DOWN, TEXT_LEFT_UP, TEXT_RIGHT_DOWN, TEXT_RIGHT_UP, TEXT_ALWAYS_RUN, TEXT_AUTO_MOVE,
    TEXT_SWITCH_MOVE_MODE, TEXT_MOVE_MODE_DOWN, TEXT_MOVE_MODE_UP, TEXT_CROUCH, TEXT_CAMERA, TEXT_NEXT_ITEM,
    TEXT_PREV_ITEM, TEXT_SCROLL_DOWN, TEXT_SCROLL_UP, TEXT_MAIN_MENU, TEXT_GAME_MENU, TEXT_GAME_MENU_INVENTORY,
    TEXT_GAME_MENU_DIALOGS, TEXT_GAME_MENU_REPORTS, TEXT_GAME_MENU_DOCUMENTS, TEXT_GAME_MENU_MAPS, TEXT_QUICK_SAVE,
    TEXT_QUICK_LOAD, TEXT_PAUSE, TEXT_HOT1, TEXT_DEBUG0 = TEXT_HOT1 + 9, TEXT_F1 = TEXT_DEBUG0 + 10,
    TEXT_QUIT_GAME = TEXT_F1 + 12,
    INPUT_BUTTON_TEXT_COUNT
};
static_assert(INPUT_BUTTON_TEXT_COUNT == 64);

// One button: its bindings (two key codes, INPUT_ACTION_NONE when unbound),
// its behaviour flags and its run-time state.
struct InputVirtualButtonValue {
    int32_t action0 = INPUT_ACTION_NONE;
    int32_t action1 = INPUT_ACTION_NONE;
    uint32_t flags = 0;
    // The hold event of the current press has fired.
    bool holdFired = false;
    bool down = false;
    // The press that opened a double-press window; 0 for none.
    double doublePressTime = 0.0;
    // The last press, moved on by a period at each repeat.
    double pressTime = 0.0;

    bool bound(int32_t code) const { return action0 == code || action1 == code; }
    void clearState()
    {
        holdFired = down = false;
        doublePressTime = pressTime = 0.0;
    }
    bool operator==(const InputVirtualButtonValue&) const = default;
};

using InputVirtualButtons = std::array<InputVirtualButtonValue, INPUT_VIRTUAL_BUTTON_COUNT>;

class InputModelController;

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
    // Both slots into the section (locked keys stay), an unbound slot as
    // "NONE" so that an older binding in the settings does not come back.
    static void writeKeys(int32_t index, const InputVirtualButtonValue& value, IniConfig& config,
                          const char* section);

    // The default key name of a slot (0 or 1), as read at start.
    static const std::string& defaultKeyName(int32_t index, int32_t slot);
    // The script name of a text ("onAction").
    static const char* textName(int32_t text);

    // A text longer than this is cut where it is stored and refused where a
    // saved record holds it.
    static constexpr size_t TEXT_CAPACITY = 2047;
    // One wheel notch (120 device units) is one scroll step.
    static constexpr float WHEEL_STEP = 0.008333334f;

    explicit InputVirtualButton(const InputSetup& setup) : setup_(setup) {}
    InputVirtualButton(const InputVirtualButton&) = delete;
    InputVirtualButton& operator=(const InputVirtualButton&) = delete;

    void setHost(InputHost* host) { host_ = host; }
    void setCameraControl(InputCameraControl* control) { cameraControl_ = control; }
    // Where the stuck-key check asks whether keys are physically down.
    void setDevices(const InputDevice* devices) { devices_ = devices; }

    // One key event of the devices (one per device and frame).
    void keyEvent(const CurrentTime& time, int32_t code, bool down);
    // Holds, double-press windows and repeats; then the stuck-key check.
    void update(const CurrentTime& time);
    // A wheel reading in device units (120 a notch).
    void wheelEvent(float value);
    // Every button's run-time state cleared (bindings, flags, catch mode and
    // texts stay) and the key map rebuilt.
    void reset();
    void fill_dik_to_vk_to_engine_maps();
    // The keyboard scan code behind a key code; 0 for none.
    int32_t keyCodeToDik(int32_t code) const;

    // Saved record: a reserved byte, catch mode, the move mode, the caught key
    // and 65 texts. Bytes moved or the first negative stream result.
    [[nodiscard]] int32_t write(DataStream& out) const;
    [[nodiscard]] int32_t read(DataStream& in);

    uint32_t modifierMask() const { return modifierMask_; }
    bool altHeld() const;
    // Stores a text, cut to TEXT_CAPACITY bytes.
    void setText(int32_t text, const std::string& value);
    const std::string& text(int32_t text) const { return texts_.at(static_cast<size_t>(text)); }
    void setOnCatch(const std::string& value);
    const std::string& onCatch() const { return onCatch_; }

    InputVirtualButtons values{};
    bool catchMode = false;
    int32_t catchedButton = INPUT_ACTION_NONE;
    bool moveModeHeld = false;
    double wheelAccumulator = 0.0;
    bool forwardHeld = false;
    bool backHeld = false;
    bool stepLeftHeld = false;
    bool stepRightHeld = false;

private:
    void fireEvent(int32_t button, ButtonEventKind kind, const CurrentTime& time);
    void post(int32_t text);
    // The walking directions: 0 forward, 1 back, 2 left, 3 right.
    void moveDirection(int32_t direction, bool held, const CurrentTime& time);
    void setMoveMode(bool held);
    void applyMoveMode();
    void stopAutoMove();
    bool pressGateRefuses() const;
    bool walkingMode() const;
    bool controllerMode() const;
    // The current camera's route; -1 without one.
    int32_t cameraRoute() const;
    InputModelController* controller() const;
    void releaseStuckDirections(const CurrentTime& time);

    const InputSetup& setup_;
    InputHost* host_ = nullptr;
    InputCameraControl* cameraControl_ = nullptr;
    const InputDevice* devices_ = nullptr;
    uint32_t modifierMask_ = 0;
    uint8_t reserved_ = 0;
    std::map<int32_t, int32_t> keyCodeToDik_;
    std::string onCatch_;
    std::array<std::string, INPUT_BUTTON_TEXT_COUNT> texts_;
};

} // namespace kv
