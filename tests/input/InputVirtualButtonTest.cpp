// The virtual buttons' bindings: the default map from the table and the
// setup-defaults names, and the user's bindings read from and written to
// section keys.
#include "input/InputVirtualButton.h"

#include "core/log/Logger.h"
#include "core/settings/IniConfig.h"
#include "core/stream/MemoryStream.h"
#include "input/InputCore.h"

#include <gtest/gtest.h>
#include <string>

namespace kv {
namespace {

// Follows a button's two key slots through their sources. Names from the setup-defaults section
// and the built-in table form the default map, readKeys then replaces single slots from the user's
// section, and writeKeys stores them again. The default names have to be read before setDefaultMap
// fills the buttons. The constants are indexes into the button array.
constexpr int32_t FORWARD = 3;
constexpr int32_t JUMP = 7;
constexpr int32_t HINT = 8;

// Parses the text through a memory stream, which has to be rewound after the write. With lock set,
// the parsed variables keep their values against later writes, as the test of writeKeys shows for
// hint_0.
IniConfig iniFrom(const std::string& text, bool lock)
{
    IniConfig config;
    MemoryStream stream;
    EXPECT_EQ(stream.write(text.data(), static_cast<int32_t>(text.size())), static_cast<int32_t>(text.size()));
    stream.setPosition(0);
    EXPECT_GE(config.parse(stream, lock), 0);
    return config;
}

// The default map after reading setup-defaults from game.ini's text.
InputVirtualButtons defaultMap(const std::string& gameIni)
{
    IniConfig settings = iniFrom(gameIni, true);
    // setDefaultMap is not given the settings, so what is read here reaches it through state that
    // outlives this call. Reading an empty text therefore matters too: a test that wants the
    // table's own keys must not inherit names from an earlier one.
    readDefaultKeyMap(settings);
    InputVirtualButtons buttons;
    InputVirtualButton::setDefaultMap(buttons);
    return buttons;
}

struct Binding {
    int32_t button;
    const char* key0;
    const char* key1;
};

// Compares key names instead of codes, so a failure prints readable keys, and the trace adds the
// button's name. An unbound slot appears as NONE.
void expectBindings(const InputVirtualButtons& buttons, std::initializer_list<Binding> bindings)
{
    for (const Binding& binding : bindings) {
        SCOPED_TRACE(InputVirtualButton::iniName(binding.button));
        const InputVirtualButtonValue& value = buttons[static_cast<size_t>(binding.button)];
        EXPECT_STREQ(keyCodeNames(value.action0), binding.key0);
        EXPECT_STREQ(keyCodeNames(value.action1), binding.key1);
    }
}

TEST(InputVirtualButton, TheDefaultMapBindsTheTablesKeysAndFlags)
{
    ScopedLogger log;
    const InputVirtualButtons buttons = defaultMap("");
    // JOY1 is bound to both button 1 and button 32, so one key may serve several buttons.
    expectBindings(buttons, {{FORWARD, "KEY_W", "UpArrow"}, {HINT, "SPACE", "NONE"}, {2, "NONE", "NONE"},
                             {JUMP, "NONE", "NONE"}, {38, "NONE", "NONE"}, {39, "NONE", "NONE"}, {40, "NONE", "NONE"},
                             {72, "NONE", "NONE"}, {1, "MBTN1", "JOY1"}, {32, "JOY1", "NONE"}, {44, "KEY_4", "NONE"},
                             {57, "Gray7", "NONE"}, {70, "F11", "NONE"}});
    EXPECT_EQ(buttons[FORWARD].flags, 0x58u);
    EXPECT_EQ(buttons[0].flags, 0xE0u);
    EXPECT_EQ(buttons[72].flags, 0u);
    EXPECT_STREQ(InputVirtualButton::iniName(72), "quit");
    EXPECT_EQ(log->recordCount(), 0);
}

TEST(InputVirtualButton, SetupDefaultsNameTheDefaultKeys)
{
    ScopedLogger log;
    const InputVirtualButtons buttons =
        defaultMap("[setup-defaults]\ndef_forward_btn0 = kEy_w\ndef_forward_btn1 = KEY_UP\n"
                   "def_jump_btn0 = NONE\ndef_hint_btn1 = GrayEnter\n");
    // Names match without regard to case, so kEy_w is KEY_W. The unknown KEY_UP leaves its slot
    // unbound instead of falling back to the table's UpArrow, while the hint's first slot, which
    // the text does not name, keeps SPACE.
    expectBindings(buttons, {{FORWARD, "KEY_W", "NONE"}, {JUMP, "NONE", "NONE"}, {HINT, "SPACE", "GrayEnter"}});
    EXPECT_EQ(log->recordCount(), 2);
    EXPECT_EQ(log->record(0).text, "Invalid action key map name [KEY_UP]");
    // NONE is not accepted as a name in this section and is logged, although the slot ends up
    // unbound all the same.
    EXPECT_EQ(log->record(1).text, "Invalid action key map name [NONE]");
    (void)defaultMap("");
}

TEST(InputVirtualButton, TheUsersBindingsReplaceTheDefaultsSlotBySlot)
{
    struct Case {
        const char* keys;
        const char* key0;
        const char* key1;
        const char* message;
    };
    // In the user's section NONE is a valid value that unbinds the slot. An unknown name is logged
    // and leaves the default, an empty value leaves it without a message, and UNDEFINED is a key
    // name of its own, distinct from NONE.
    const Case cases[] = {
        {"forward_1 = NONE", "KEY_W", "NONE", nullptr},
        {"forward_1 = Nothing", "KEY_W", "UpArrow", "Invalid enum value in INI variable [forward_1]: Nothing"},
        {"forward_0 = key_t\nforward_1 = UNDEFINED", "KEY_T", "UNDEFINED", nullptr},
        {"forward_0 =", "KEY_W", "UpArrow", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        // A logger for each case makes sure that the last text belongs to this case.
        ScopedLogger log;
        InputVirtualButtons buttons = defaultMap("");
        const IniConfig settings = iniFrom(std::string("[keys]\n") + c.keys + "\n", false);
        InputVirtualButton::readKeys(FORWARD, buttons[FORWARD], settings, InputVirtualButton::KEYS_SECTION);
        expectBindings(buttons, {{FORWARD, c.key0, c.key1}});
        EXPECT_EQ(log->recordCount() > 0 ? log->lastText() : "", c.message ? c.message : "");
    }
}

// An unbound slot is written as NONE: a binding the user removed must not
// come back from an older line at the next start.
TEST(InputVirtualButton, WritingUnbindsEmptySlotsAndKeepsLockedKeys)
{
    IniConfig settings = iniFrom("[keys]\nhint_0 = KEY_H\n", true);
    // This variable is added after parsing and so is not locked, unlike hint_0; the write below
    // may replace it.
    settings.category("keys").variable("forward_1").setValue("UpArrow");
    InputVirtualButtonValue forward{keyCodeFromName("KEY_Z"), INPUT_ACTION_NONE, 0x58};
    InputVirtualButton::writeKeys(FORWARD, forward, settings, InputVirtualButton::KEYS_SECTION);
    // The lock works per variable: hint_0 keeps KEY_H, but hint_1 is still written as NONE.
    InputVirtualButton::writeKeys(HINT, InputVirtualButtonValue{keyCodeFromName("SPACE"), INPUT_ACTION_NONE, 1},
                                  settings, InputVirtualButton::KEYS_SECTION);
    const IniCategory& keys = settings.category("keys");
    EXPECT_EQ(keys.findVariable("forward_0")->value(), "KEY_Z");
    EXPECT_EQ(keys.findVariable("forward_1")->value(), "NONE") << "the earlier binding is gone";
    EXPECT_EQ(keys.findVariable("hint_0")->value(), "KEY_H") << "locked";
    EXPECT_EQ(keys.findVariable("hint_1")->value(), "NONE");
    // Both slots start bound to KEY_Q, so the second can only end unbound if reading NONE actively
    // clears it.
    InputVirtualButtonValue back{keyCodeFromName("KEY_Q"), keyCodeFromName("KEY_Q"), 0x58};
    InputVirtualButton::readKeys(FORWARD, back, settings, InputVirtualButton::KEYS_SECTION);
    EXPECT_EQ(back.action1, INPUT_ACTION_NONE) << "NONE reads back as unbound";
}

} // namespace
} // namespace kv
