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

struct ButtonConstant {
    const char* name;
    int32_t id;
};

constexpr ButtonConstant NAMED_BUTTONS[] = {
    {"btnSpecial0", 0},           {"btnSpecial1", 1},           {"btnAction", 2},
    {"btnMoveFw", 3},             {"btnMoveBk", 4},             {"btnMoveLf", 5},
    {"btnMoveRt", 6},             {"btnHint", 8},               {"btnSetMoveMode", 9},
    {"btnCrouch", 10},            {"btnCamera", 11},            {"btnAlwaysRun", 12},
    {"btnAutoMove", 13},          {"btnNextItem", 14},          {"btnPrevItem", 15},
    {"btnScrollUp", 29},          {"btnScrollDown", 30},        {"btnMainMenu", 31},
    {"btnGameMenu", 32},          {"btnGameMenuInventory", 33}, {"btnGameMenuDialog", 34},
    {"btnGameMenuReports", 35},   {"btnGameMenuDocuments", 36}, {"btnGameMenuMaps", 37},
    {"btnQuickSave", 38},         {"btnQuickLoad", 39},         {"btnPause", 40},
    {"btnQuitGame", 72},
};

struct NumberedButtons {
    const char* prefix;
    int32_t firstNumber;
    int32_t firstId;
    int32_t count;
};

constexpr NumberedButtons NUMBERED_BUTTONS[] = {
    {"btnHotKey", 1, 41, 9},
    {"btnDebug", 0, 50, 10},
    {"btnF", 1, 60, 12},
};

// The main character's controller for the stance methods; null (logged
// where the game logs it) when there is none.
InputModelController* stanceController(InputHost* host)
{
    if (!host)
        return nullptr;
    if (!host->hasScene())
        return host->mainController(); // logs that a scene is needed
    Vector3 facing;
    switch (host->mainCharacter(facing)) {
    case MainCharacterLink::NONE: return nullptr;
    case MainCharacterLink::DEAD: logger().error("Can't get main controller: Set main character first"); return nullptr;
    case MainCharacterLink::RESOLVED: break;
    }
    return host->mainController();
}

} // namespace

void registerInputButtonValueScript(lua_State* L)
{
    bind::ClassBuilder<InputVirtualButtonValue>(L, "InputButtonValue")
        .classof("InputButtonSetup")
        .field("action0", &InputVirtualButtonValue::action0)
        .field("action1", &InputVirtualButtonValue::action1)
        .property("down", [](const InputVirtualButtonValue& self) { return self.down; });
}

void registerInputButtonScript(lua_State* L, InputHost* host)
{
    bind::ClassBuilder<InputVirtualButton> builder(L, "InputButton");
    builder.classof("InputButton");
    for (const ButtonConstant& button : NAMED_BUTTONS) {
        builder.constant(button.name, button.id);
    }
    for (const NumberedButtons& run : NUMBERED_BUTTONS) {
        for (int32_t n = 0; n < run.count; ++n) {
            const std::string name = run.prefix + std::to_string(run.firstNumber + n);
            builder.constant(name.c_str(), run.firstId + n);
            }
    }
    for (int32_t text = 0; text < INPUT_BUTTON_TEXT_COUNT; ++text) {
        builder.property(
            InputVirtualButton::textName(text),
            [text](const InputVirtualButton& self) { return self.text(text); },
            [text](InputVirtualButton& self, const std::string& value) { self.setText(text, value); });
    }
    builder.field("catchedButton", &InputVirtualButton::catchedButton)
        .property(
            "onCatch", [](const InputVirtualButton& self) { return self.onCatch(); },
            [](InputVirtualButton& self, const std::string& value) { self.setOnCatch(value); })
        .method("get",
                [](InputVirtualButton& self, int32_t id) -> InputVirtualButtonValue* {
                    if (id < 0 || id >= INPUT_VIRTUAL_BUTTON_COUNT) {
                        logger().error("getButtonValue: Button Id out of index");
                        return nullptr;
                    }
                    return &self.values[static_cast<size_t>(id)];
                })
        .method("getName",
                [](const InputVirtualButton&, int32_t code) -> std::string {
                    if (code < 0 || code >= INPUT_DEVICE_KEY_CODE_COUNT)
                        return "undefined";
                    const char* name = keyCodeNames(code);
                    return name && *name ? name : "invalid";
                })
        .method("doCatch", [](InputVirtualButton& self) { self.catchMode = true; })
        .method("stopCatch", [](InputVirtualButton& self) { self.catchMode = false; })
        .method("switchCrouch",
                [host](InputVirtualButton&) {
                    if (InputModelController* controller = stanceController(host))
                        controller->flipCrouch();
                })
        .method("setCrouch",
                [host](InputVirtualButton&, bool on) {
                    if (InputModelController* controller = stanceController(host))
                        controller->setCrouch(on);
                })
        .method("switchItem",
                [host](InputVirtualButton&) {
                    if (InputModelController* controller = stanceController(host))
                        controller->flipItem();
                })
        .method("setItem",
                [host](InputVirtualButton&, bool on) {
                    if (InputModelController* controller = stanceController(host))
                        controller->setItem(on);
                })
        .note("The constants name the buttons (`get(InputButton.btnMoveFw)`); the `on...` properties are the script "
              "event texts the buttons post; `doCatch` captures the next key press into `catchedButton` and posts "
              "`onCatch`.");
}

} // namespace kv
