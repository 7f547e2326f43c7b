/*
 * Binds the virtual buttons to Lua as two classes, one for a single button's key slots and held
 * state and one for the whole set. The tables supply ids and help text, which
 * registerInputButtonScript turns into class constants before it adds a property for each event
 * text, the key catching calls and the stance calls. Button ids and text indexes are separate
 * numberings, paired here only while the numbered buttons are described. The stance calls reach
 * the main character through a captured InputHost pointer, so the host has to live as long as
 * scripts can call them.
 */
#include "input/InputButtonScript.h"

#include "core/log/Logger.h"
#include "core/math/Vector3.h"
#include "core/script/bind/ClassBuilder.h"
#include "input/InputHost.h"
#include "input/InputVirtualButton.h"
#include "input/KeyCodeNames.h"
#include "input/InputModelController.h"

#include <string>

namespace kv {
namespace {

// One named constant for scripts. The id is the index that get uses in InputVirtualButton's
// values, not the place in the table: the named ids skip 7 and 16 to 28 and leave 41 to 71 to the
// numbered runs.
struct ButtonConstant {
    const char* name;
    int32_t id;
    const char* description;
};

// Each button with its default keys (section setup-defaults and the player's
// [keys] rebind them).
constexpr ButtonConstant NAMED_BUTTONS[] = {
    {"btnSpecial0", 0,
     "The left mouse button or a joystick's first: posts onAction; held, walks forward while a character walks."},
    {"btnSpecial1", 1, "The right mouse button or a joystick's second: posts onOpenGameMenu."},
    {"btnAction", 2, "Action (no key by default): posts onAction as it is pressed."},
    {"btnMoveFw", 3, "Forward (W, Up): posts onBtnFwDown and onBtnFwUp and walks or flies forward."},
    {"btnMoveBk", 4, "Back (S, Down): posts onBtnBkDown and onBtnBkUp and walks or flies back."},
    {"btnMoveLf", 5, "Left (A, Left): posts onBtnStepLeftDown and onBtnStepLeftUp and steps left."},
    {"btnMoveRt", 6, "Right (D, Right): posts onBtnStepRightDown and onBtnStepRightUp and steps right."},
    {"btnHint", 8, "Hint (Space): posts onBtnHint."},
    {"btnSetMoveMode", 9,
     "Move mode (Left Shift, a joystick's seventh): held, the flying camera goes faster and a character runs; "
     "posts onSetMoveModeDown and onSetMoveModeUp."},
    {"btnCrouch", 10, "Stance (Left Ctrl, the middle mouse button): posts onCrouch while a character is driven."},
    {"btnCamera", 11, "Camera (R, a joystick's eighth): posts onCamera."},
    {"btnAlwaysRun", 12, "Always run (Caps Lock): switches running and posts onAlwaysRun while a character is driven."},
    {"btnAutoMove", 13, "Walk on (Right Ctrl): switches walking by itself and posts onAutoMove while a character "
                        "is driven."},
    {"btnNextItem", 14, "Next item (]): posts onNextItem."},
    {"btnPrevItem", 15, "Previous item ([): posts onPrevItem."},
    {"btnScrollUp", 29, "Scroll up (Page Up): posts onScrollUp, as a step of the wheel up does."},
    {"btnScrollDown", 30, "Scroll down (Page Down): posts onScrollDown, as a step of the wheel down does."},
    {"btnMainMenu", 31, "Main menu (Esc): posts onOpenMainMenu."},
    {"btnGameMenu", 32, "Game menu (a joystick's second): posts onOpenGameMenu."},
    {"btnGameMenuInventory", 33, "Inventory (I, a joystick's sixth): posts onOpenGameMenuInventory."},
    {"btnGameMenuDialog", 34, "Dialogs (E): posts onOpenGameMenuDialogs."},
    {"btnGameMenuReports", 35, "Reports (N): posts onOpenGameMenuReports."},
    {"btnGameMenuDocuments", 36, "Documents (T): posts onOpenGameMenuDocuments."},
    {"btnGameMenuMaps", 37, "Maps (C): posts onOpenGameMenuMaps."},
    {"btnQuickSave", 38, "Quick save (no key by default): posts onQuickSave."},
    {"btnQuickLoad", 39, "Quick load (no key by default): posts onQuickLoad."},
    {"btnPause", 40, "Pause (no key by default): posts onPause."},
    {"btnQuitGame", 72, "Quit (no key by default); it posts nothing."},
};

// A run of count buttons whose names, ids and keys advance together: step n gives the name prefix
// + (firstNumber + n) and the id firstId + n. For btnF, n = 4 gives btnF5 with id 64 and key F5.
struct NumberedButtons {
    const char* prefix;
    // Kept apart from firstId because the runs start differently: hot keys and function keys count
    // from 1, debug buttons from 0.
    int32_t firstNumber;
    int32_t firstId;
    int32_t count;
    // The button and its default key, each followed by the number.
    const char* what;
    // Goes straight before the number, so it carries its own trailing space where one is wanted:
    // "the key " gives "the key 3", while "F" gives "F3".
    const char* key;
};

// The runs have to stay in the order of the event texts, because registration walks one text index
// straight through them. Their ids are contiguous as well, 41 to 49, 50 to 59 and 60 to 71, which
// ends just below btnQuitGame at 72.
constexpr NumberedButtons NUMBERED_BUTTONS[] = {
    {"btnHotKey", 1, 41, 9, "Hot key ", "the key "},
    {"btnDebug", 0, 50, 10, "Debug button ", "keypad "},
    {"btnF", 1, 60, 12, "Function key F", "F"},
};

// When the buttons post each of their texts, by the text's index.
std::string textDescription(int32_t text)
{
    // Indexed by the text number, so a line added or moved shifts the description of every text
    // after it. A null entry marks a text that no button posts; entries beyond TEXT_HOT1 would not
    // compile, and absent ones at the end would be null too.
    static constexpr const char* NAMED[TEXT_HOT1] = {
        "the action button or the left mouse button is pressed",
        "the jump button (no key by default) is pressed where the camera mode lets one jump",
        "the hint button (Space) is pressed",
        "the forward button (W, Up) goes down",
        "the forward button goes up",
        "the back button (S, Down) goes down",
        "the back button goes up",
        "the left button (A, Left) goes down",
        "the left button goes up",
        "the right button (D, Right) goes down",
        "the right button goes up",
        "the always-run button (Caps Lock) is pressed while a character is driven",
        "the walk-on button (Right Ctrl) is pressed while a character is driven",
        nullptr,
        "the move-mode button (Left Shift) goes down",
        "the move-mode button goes up",
        "the stance button (Left Ctrl) is pressed while a character is driven",
        "the camera button (R) is pressed",
        "the next-item button (]) is pressed",
        "the previous-item button ([) is pressed",
        "the wheel turns a step down or Page Down is pressed",
        "the wheel turns a step up or Page Up is pressed",
        "the main-menu button (Esc) is pressed",
        "the game-menu button or the right mouse button is pressed",
        "the inventory button (I) is pressed",
        "the dialogs button (E) is pressed",
        "the reports button (N) is pressed",
        "the documents button (T) is pressed",
        "the maps button (C) is pressed",
        "the quick-save button is pressed",
        "the quick-load button is pressed",
        "the pause button is pressed",
    };
    std::string when;
    // Each numbered range subtracts its own start. Hot keys and function keys then add 1, so
    // TEXT_HOT1 + 2 reads "the hot key 3", while the keypad counts from 0, so TEXT_DEBUG0 + 2
    // reads "keypad 2".
    if (text >= 0 && text < TEXT_HOT1 && NAMED[text])
        when = NAMED[text];
    else if (text >= TEXT_HOT1 && text < TEXT_DEBUG0)
        when = "the hot key " + std::to_string(text - TEXT_HOT1 + 1) + " is pressed";
    else if (text >= TEXT_DEBUG0 && text < TEXT_F1)
        when = "keypad " + std::to_string(text - TEXT_DEBUG0) + " is pressed";
    else if (text >= TEXT_F1 && text < TEXT_QUIT_GAME)
        when = "F" + std::to_string(text - TEXT_F1 + 1) + " is pressed";
    // Reached by a null entry of the table and by an index outside the four ranges, such as
    // TEXT_QUIT_GAME itself.
    if (when.empty())
        return "A script event text kept and saved with the game; no button posts it.";
    return "The script event text posted when " + when + " (a function's name, as sendEvent takes it; \"\" posts "
           "nothing).";
}

// The main character's controller for the stance methods; null (logged
// where the game logs it) when there is none.
InputModelController* stanceController(InputHost* host)
{
    if (!host)
        return nullptr;
    if (!host->hasScene())
        return host->mainController(); // logs that a scene is needed
    Vector3 facing;
    // The link is sorted out before the controller is asked for: NONE gives up without a log line
    // here, DEAD logs the error, and RESOLVED alone goes on to mainController. The facing is only
    // there to satisfy the call.
    switch (host->mainCharacter(facing)) {
    case MainCharacterLink::NONE: return nullptr;
    case MainCharacterLink::DEAD: logger().error("Can't get main controller: Set main character first"); return nullptr;
    case MainCharacterLink::RESOLVED: break;
    }
    return host->mainController();
}

} // namespace

// Describes the objects that get of "InputButton" hands out. The held state is bound through a
// getter alone, so it stays in the hands of the input code, while the two key slots are bound as
// fields.
void registerInputButtonValueScript(lua_State* L)
{
    bind::ClassBuilder<InputVirtualButtonValue>(L, "InputButtonValue")
        .classof("InputButtonSetup")
        .field("action0", &InputVirtualButtonValue::action0,
            "The first key code bound to the button (187: none); getName names it.")
        .field("action1", &InputVirtualButtonValue::action1, "The second key code bound to the button (187: none).")
        .property("down", [](const InputVirtualButtonValue& self) { return self.down; }, "Whether it is held now.");
}

// Builds the class from the tables first and then adds the hand-written members. The stance
// lambdas keep only the host pointer and look the controller up at each call, so a new scene or
// main character needs no new registration; with a null host they do nothing.
void registerInputButtonScript(lua_State* L, InputHost* host)
{
    bind::ClassBuilder<InputVirtualButton> builder(L, "InputButton");
    builder.classof("InputButton");
    for (const ButtonConstant& button : NAMED_BUTTONS) {
        builder.constant(button.name, button.id, button.description);
    }
    // Runs on across all three runs and is not set back between them. After the nine hot keys it
    // stands at TEXT_HOT1 + 9, which has to be the text of btnDebug0, id 50.
    int32_t numberedText = TEXT_HOT1;
    for (const NumberedButtons& run : NUMBERED_BUTTONS) {
        for (int32_t n = 0; n < run.count; ++n, ++numberedText) {
            const std::string name = run.prefix + std::to_string(run.firstNumber + n);
            const std::string number = std::to_string(run.firstNumber + n);
            // For the third hot key this reads "Hot key 3 (the key 3): posts " followed by the
            // name of its text.
            const std::string description = run.what + number + " (" + run.key + number + "): posts " +
                InputVirtualButton::textName(numberedText) + ".";
            builder.constant(name.c_str(), run.firstId + n, description.c_str());
            }
    }
    // The lambdas capture the index by value, since the loop variable is gone by the time a script
    // reads or writes the property.
    for (int32_t text = 0; text < INPUT_BUTTON_TEXT_COUNT; ++text) {
        builder.property(
            InputVirtualButton::textName(text),
            [text](const InputVirtualButton& self) { return self.text(text); },
            [text](InputVirtualButton& self, const std::string& value) { self.setText(text, value); },
            textDescription(text).c_str());
    }
    builder.field("catchedButton", &InputVirtualButton::catchedButton,
            "The key code doCatch caught (getName names it).")
        .property(
            "onCatch", [](const InputVirtualButton& self) { return self.onCatch(); },
            [](InputVirtualButton& self, const std::string& value) { self.setOnCatch(value); },
            "The script event text posted when doCatch has caught a key.")
        .method("get",
                [](InputVirtualButton& self, int32_t id) -> InputVirtualButtonValue* {
                    // Tested while the id is still signed; the cast below would turn a negative
                    // one into a huge index.
                    if (id < 0 || id >= INPUT_VIRTUAL_BUTTON_COUNT) {
                        logger().error("getButtonValue: Button Id out of index");
                        return nullptr;
                    }
                    // Points at the element itself and not at a copy, so the pointer holds only as
                    // long as the InputVirtualButton does.
                    return &self.values[static_cast<size_t>(id)];
                },
            "The button of that number (InputButton.btnMoveFw, ...): its keys and state; nil, logged, outside "
            "0 to 72.")
        .method("getName",
                [](const InputVirtualButton&, int32_t code) -> std::string {
                    if (code < 0 || code >= INPUT_DEVICE_KEY_CODE_COUNT)
                        return "undefined";
                    const char* name = keyCodeNames(code);
                    // A code within the range may still have no name. Null is tested before the
                    // first character is read, and both cases give "invalid", which stays distinct
                    // from "undefined" for a code out of range.
                    return name && *name ? name : "invalid";
                },
            "The name of a key code, as the settings write it (\"KEY_W\", \"Esc\"); \"undefined\" outside the "
            "codes.")
        .method("doCatch", [](InputVirtualButton& self) { self.catchMode = true; },
            "The next key pressed goes to catchedButton (not to its button) and onCatch is posted.")
        .method("stopCatch", [](InputVirtualButton& self) { self.catchMode = false; }, "Ends doCatch without a key.")
        .method("switchCrouch",
                [host](InputVirtualButton&) {
                    // All four stance methods follow this pattern: look up, check for null, then
                    // act, so without a controller the call changes nothing.
                    if (InputModelController* controller = stanceController(host))
                        controller->flipCrouch();
                },
            "Switches the main character between standing and crouching; logged without one.")
        .method("setCrouch",
                [host](InputVirtualButton&, bool on) {
                    if (InputModelController* controller = stanceController(host))
                        controller->setCrouch(on);
                },
            "Makes the main character crouch (true) or stand; logged without one.")
        .method("switchItem",
                [host](InputVirtualButton&) {
                    if (InputModelController* controller = stanceController(host))
                        controller->flipItem();
                },
            "Switches whether the main character holds its item; logged without one.")
        .method("setItem",
                [host](InputVirtualButton&, bool on) {
                    if (InputModelController* controller = stanceController(host))
                        controller->setItem(on);
                },
            "Makes the main character hold its item (true) or put it away; logged without one.")
        .note("The constants name the buttons (`get(InputButton.btnMoveFw)`); the `on...` properties are the script "
              "event texts the buttons post; `doCatch` captures the next key press into `catchedButton` and posts "
              "`onCatch`.");
}

} // namespace kv
