/*
 * Holds the table of virtual buttons and moves key bindings between key names, key codes and
 * settings. Default bindings begin as the names in the table; readDefaultKeyMap() lays the
 * settings over them, and setDefaultMap() turns the result into codes. For the overrides to count,
 * the reader has to run before the map is set. The user's own bindings take a separate path,
 * readKeys() and writeKeys(), under different setting names. The script event names are built here
 * too.
 */
#include "input/InputVirtualButton.h"

#include "core/debug/StandInTrace.h"
#include "core/log/Logger.h"
#include "core/settings/IniConfig.h"
#include "core/settings/SettingsAccess.h"
#include "input/InputCore.h"
#include "input/KeyCodeNames.h"

#include <string>

namespace kv {
namespace {

// The section for default bindings only; readKeys() and writeKeys() are given theirs by the
// caller.
constexpr const char* DEFAULTS_SECTION = "setup-defaults";

// An empty key name leaves that slot unbound by default.
struct ButtonRow {
    const char* iniName;
    uint32_t flags;
    const char* key0;
    const char* key1;
};

// A row's position is the button's index, used by every lookup here, so moving a row gives its
// name, flags and keys to another button. The names are also part of the settings keys: renaming
// "forward" would orphan a stored "forward_0" and "def_forward_btn0".
constexpr ButtonRow BUTTONS[INPUT_VIRTUAL_BUTTON_COUNT] = {
    {"special0", 0xE0, "MBTN0", "JOY0"},
    {"special1", 0x01, "MBTN1", "JOY1"},
    {"action", 0x18, "", ""},
    {"forward", 0x58, "KEY_W", "UpArrow"},
    {"back", 0x18, "KEY_S", "DownArrow"},
    {"left", 0x18, "KEY_A", "LeftArrow"},
    {"right", 0x18, "KEY_D", "RightArrow"},
    {"jump", 0x01, "", ""},
    {"hint", 0x01, "SPACE", ""},
    {"switchmove", 0x18, "LSHIFT", "JOY6"},
    {"switchstance", 0x02, "LCONTROL", "MBTN2"},
    {"switchcamera", 0x02, "KEY_R", "JOY7"},
    {"alwaysrun", 0x02, "CAPSLOCK", ""},
    {"automove", 0x02, "RCONTROL", ""},
    {"nextitem", 0x01, "KEY_RBracket", ""},
    {"previtem", 0x01, "KEY_LBracket", ""},
    {"lstick_right", 0x05, "LThumbRIGHT", ""},
    {"lstick_left", 0x05, "LThumbLEFT", ""},
    {"lstick_down", 0x01, "LThumbDOWN", ""},
    {"lstick_up", 0x01, "LThumbUP", ""},
    {"lstick_upright", 0x05, "LThumbUPRIGHT", ""},
    {"lstick_downleft", 0x05, "LThumbDOWNLEFT", ""},
    {"lstick_downright", 0x01, "LThumbDOWNRIGHT", ""},
    {"lstick_upleft", 0x01, "LThumbUPLEFT", ""},
    {"rstick_right", 0x05, "RThumbRIGHT", ""},
    {"rstick_left", 0x05, "RThumbLEFT", ""},
    {"rstick_down", 0x01, "RThumbDOWN", ""},
    {"rstick_up", 0x05, "RThumbUP", ""},
    {"lstick_move", 0x05, "LThumbMove", ""},
    {"scrollup", 0x05, "PGUP", ""},
    {"scrolldown", 0x05, "PGDN", ""},
    {"mainmenu", 0x02, "Esc", ""},
    {"gamemenu", 0x02, "JOY1", ""},
    {"gamemenuinventory", 0x02, "KEY_I", "JOY5"},
    {"gamemenudialog", 0x02, "KEY_E", ""},
    {"gamemenureports", 0x02, "KEY_N", ""},
    {"gamemenudocuments", 0x02, "KEY_T", ""},
    {"gamemenumaps", 0x02, "KEY_C", ""},
    {"qsave", 0x02, "", ""},
    {"qload", 0x02, "", ""},
    {"pause", 0x02, "", ""},
    {"hot1", 0x02, "KEY_1", ""},
    {"hot2", 0x02, "KEY_2", ""},
    {"hot3", 0x02, "KEY_3", ""},
    {"hot4", 0x02, "KEY_4", ""},
    {"hot5", 0x02, "KEY_5", ""},
    {"hot6", 0x02, "KEY_6", ""},
    {"hot7", 0x02, "KEY_7", ""},
    {"hot8", 0x02, "KEY_8", ""},
    {"hot9", 0x02, "KEY_9", ""},
    {"dbg0", 0x02, "Gray0", ""},
    {"dbg1", 0x02, "Gray1", ""},
    {"dbg2", 0x02, "Gray2", ""},
    {"dbg3", 0x02, "Gray3", ""},
    {"dbg4", 0x02, "Gray4", ""},
    {"dbg5", 0x02, "Gray5", ""},
    {"dbg6", 0x02, "Gray6", ""},
    {"dbg7", 0x02, "Gray7", ""},
    {"dbg8", 0x02, "Gray8", ""},
    {"dbg9", 0x02, "Gray9", ""},
    {"f1", 0x02, "F1", ""},
    {"f2", 0x02, "F2", ""},
    {"f3", 0x02, "F3", ""},
    {"f4", 0x02, "F4", ""},
    {"f5", 0x02, "F5", ""},
    {"f6", 0x02, "F6", ""},
    {"f7", 0x02, "F7", ""},
    {"f8", 0x02, "F8", ""},
    {"f9", 0x02, "F9", ""},
    {"f10", 0x02, "F10", ""},
    {"f11", 0x02, "F11", ""},
    {"f12", 0x02, "F12", ""},
    {"quit", 0x00, "", ""},
};

using DefaultKeyNames = std::array<std::array<std::string, 2>, INPUT_VIRTUAL_BUTTON_COUNT>;

DefaultKeyNames tableKeyNames()
{
    DefaultKeyNames names;
    for (int32_t index = 0; index < INPUT_VIRTUAL_BUTTON_COUNT; ++index)
        names[static_cast<size_t>(index)] = {BUTTONS[index].key0, BUTTONS[index].key1};
    return names;
}

// Filled once at start by the settings reader and kept for every later use
// of the default map.
DefaultKeyNames& defaultKeyNames()
{
    // Built from the table on first use, so the default map works even if readDefaultKeyMap() has
    // not run.
    static DefaultKeyNames names = tableKeyNames();
    return names;
}

// The settings key of a user binding: slot 0 of "jump" gives "jump_0", and any other slot gives
// "jump_1".
std::string slotKey(int32_t index, int32_t slot)
{
    return std::string(BUTTONS[index].iniName) + (slot == 0 ? "_0" : "_1");
}

int32_t defaultKeyCode(const std::string& name)
{
    // An empty name is a slot left unbound on purpose and gives no error; only a name that
    // resolves to nothing is logged.
    if (name.empty())
        return INPUT_ACTION_NONE;
    const int32_t code = keyCodeFromName(name.c_str());
    if (code == INPUT_ACTION_NONE)
        logger().error("Invalid action key map name [%s]", name.c_str());
    return code;
}

// Changes the slot only when the setting exists and has a value, so the caller fills in the
// defaults first and the stored bindings replace them one by one.
void readSlot(const IniConfig& config, const char* section, const std::string& key, int32_t& slot)
{
    const IniVariable* variable = findSetting(config, section, key.c_str());
    if (!variable || !variable->hasValue())
        return;
    // The names are ordered by key code, so the position of the matching name is the code itself.
    const std::span<const char* const> names = keyCodeNameTable();
    int32_t code = slot;
    // An unknown name is logged and gives back the slot's own code.
    variable->asEnum(code, slot, names.data(), static_cast<int32_t>(names.size()));
    slot = code;
}

bool inTable(int32_t index)
{
    return index >= 0 && index < INPUT_VIRTUAL_BUTTON_COUNT;
}

// The script event names, indexed by the text constants. The numbered groups are generated, each
// from its own first constant.
struct TextNames {
    std::array<std::string, INPUT_BUTTON_TEXT_COUNT> names;

    TextNames()
    {
        // The order has to follow the text constants below TEXT_HOT1. One name too many does not
        // compile, but one too few leaves a null pointer at the end, which std::string cannot be
        // built from.
        static constexpr const char* NAMED[TEXT_HOT1] = {
            "onAction", "onBtnJump", "onBtnHint", "onBtnFwDown", "onBtnFwUp", "onBtnBkDown", "onBtnBkUp",
            "onBtnStepLeftDown", "onBtnStepLeftUp", "onBtnStepRightDown", "onBtnStepRightUp", "onAlwaysRun",
            "onAutoMove", "onSwitchMoveMode", "onSetMoveModeDown", "onSetMoveModeUp", "onCrouch", "onCamera",
            "onNextItem", "onPrevItem", "onScrollDown", "onScrollUp", "onOpenMainMenu", "onOpenGameMenu",
            "onOpenGameMenuInventory", "onOpenGameMenuDialogs", "onOpenGameMenuReports", "onOpenGameMenuDocuments",
            "onOpenGameMenuMaps", "onQuickSave", "onQuickLoad", "onPause"};
        for (int32_t i = 0; i < TEXT_HOT1; ++i)
            names[static_cast<size_t>(i)] = NAMED[i];
        // The hot keys and the F keys count from 1, the debug keys from 0: TEXT_HOT1 + 0 is
        // "onHot1", while TEXT_DEBUG0 + 0 is "onDebug0".
        for (int32_t i = 0; i < 9; ++i)
            names[static_cast<size_t>(TEXT_HOT1 + i)] = "onHot" + std::to_string(i + 1);
        for (int32_t i = 0; i < 10; ++i)
            names[static_cast<size_t>(TEXT_DEBUG0 + i)] = "onDebug" + std::to_string(i);
        for (int32_t i = 0; i < 12; ++i)
            names[static_cast<size_t>(TEXT_F1 + i)] = "onF" + std::to_string(i + 1);
        names[TEXT_QUIT_GAME] = "onQuitGame";
    }
};

} // namespace

const char* InputVirtualButton::textName(int32_t text)
{
    // Built at the first call and kept until the program ends, so the returned pointer stays
    // valid. An index out of range gives an empty text, never null.
    static const TextNames table;
    return text >= 0 && text < INPUT_BUTTON_TEXT_COUNT ? table.names[static_cast<size_t>(text)].c_str() : "";
}

const char* InputVirtualButton::iniName(int32_t index)
{
    return inTable(index) ? BUTTONS[index].iniName : "";
}

uint32_t InputVirtualButton::tableFlags(int32_t index)
{
    return inTable(index) ? BUTTONS[index].flags : 0;
}

// The reference stays valid, but its text changes when readDefaultKeyMap() runs again; copy it to
// keep the old name.
const std::string& InputVirtualButton::defaultKeyName(int32_t index, int32_t slot)
{
    static const std::string none;
    if (!inTable(index) || slot < 0 || slot > 1)
        return none;
    return defaultKeyNames()[static_cast<size_t>(index)][static_cast<size_t>(slot)];
}

void InputVirtualButton::setDefaultMap(std::span<InputVirtualButtonValue, INPUT_VIRTUAL_BUTTON_COUNT> buttons)
{
    // Each button is reset completely, not just its keys, so state left from before the call does
    // not survive a change of map.
    for (InputVirtualButtonValue& button : buttons)
        button = InputVirtualButtonValue{};
    for (int32_t index = 0; index < INPUT_VIRTUAL_BUTTON_COUNT; ++index) {
        InputVirtualButtonValue& button = buttons[static_cast<size_t>(index)];
        button.flags = BUTTONS[index].flags;
        // Names are resolved only here, so a misspelt default from the settings is logged now, and
        // again at each later call, and leaves its slot unbound.
        button.action0 = defaultKeyCode(defaultKeyName(index, 0));
        button.action1 = defaultKeyCode(defaultKeyName(index, 1));
    }
}

// The two slots are read independently: a section holding only "forward_1" replaces action1 and
// leaves action0 as the caller set it.
void InputVirtualButton::readKeys(int32_t index, InputVirtualButtonValue& value, const IniConfig& config,
                                  const char* section)
{
    if (!inTable(index))
        return;
    readSlot(config, section, slotKey(index, 0), value.action0);
    readSlot(config, section, slotKey(index, 1), value.action1);
}

// Writes each slot under the same key that readKeys() looks up, so the two must change together.
void InputVirtualButton::writeKeys(int32_t index, const InputVirtualButtonValue& value, IniConfig& config,
                                   const char* section)
{
    if (!inTable(index))
        return;
    const int32_t slots[2] = {value.action0, value.action1};
    for (int32_t slot = 0; slot < 2; ++slot) {
        const int32_t code = slots[slot];
        // A slot holding a code outside the names writes nothing.
        if (code < 0 || code >= INPUT_KEY_CODE_COUNT)
            continue;
        // An unbound slot is written as "NONE", which reads back as unbound:
        // a binding the user removed must not come back from an older line.
        config.category(section).variable(slotKey(index, slot)).setValue(keyCodeNames(code));
    }
}

// Takes names only and touches no button; buttons already mapped keep their codes until
// setDefaultMap() is called.
void readDefaultKeyMap(IniConfig& settings)
{
    traceStandIn("settings: default key map");
    // Starts from the built-in table, not from the current names, so an override missing from
    // these settings falls back to the table instead of lingering from an earlier call.
    DefaultKeyNames names = tableKeyNames();
    for (int32_t index = 0; index < INPUT_VIRTUAL_BUTTON_COUNT; ++index) {
        for (int32_t slot = 0; slot < 2; ++slot) {
            // The defaults use their own key pattern: slot 0 of "forward" is "def_forward_btn0",
            // where the user's binding is "forward_0".
            const std::string key = std::string("def_") + BUTTONS[index].iniName + (slot == 0 ? "_btn0" : "_btn1");
            const IniVariable* variable = findSetting(settings, DEFAULTS_SECTION, key.c_str());
            if (variable && variable->hasValue())
                names[static_cast<size_t>(index)][static_cast<size_t>(slot)] = variable->value();
        }
    }
    defaultKeyNames() = names;
}

} // namespace kv
