// The key codes' names, which the key bindings of the settings are written in.
#include "input/KeyCodeNames.h"

#include <gtest/gtest.h>
#include <string>

namespace kv {
namespace {

// Two tables pin the lookup in both directions. The first reads names by code, mostly at the ends
// of a run, where a shifted table would show. The second reads codes back from names through the
// same naming.
TEST(KeyCodeNames, EveryCodeHasItsName)
{
    const std::pair<int32_t, const char*> cases[] = {
        {0, "--Mouse X-axis"}, {4, "--Mouse Scroll-axis"}, {5, "-- Undefined --"}, {6, "MBTN0"},
        {12, "JOY0"},          {43, "JOY31"},              {46, "KEY_0"},           {55, "KEY_9"},
        {56, "-- Undefined --"}, {57, "KEY_A"},            {82, "KEY_Z"},           {91, "Gray0"},
        {100, "Gray9"},        {103, "F1"},                {114, "F12"},            {118, "UpArrow"},
        {133, "RETURN"},       {153, "KEY_Slash"},         {174, "LThumbMove"},     {186, "RThumb"},
        {187, "NONE"},         {188, "UNDEFINED"},         {189, ""},               {-1, ""},
    };
    // STREQ compares the characters, so a null name fails too.
    for (const auto& [code, name] : cases)
        EXPECT_STREQ(keyCodeNames(code), name) << code;
    EXPECT_EQ(keyCodeNameTable().size(), size_t{INPUT_KEY_CODE_COUNT});
}

TEST(KeyCodeNames, ANameGivesTheLowestDeviceCodeWhateverItsCase)
{
    // Codes 5 and 56 share "-- Undefined --", and the lookup must give 5. "Nothing" stands for a
    // name that is not found.
    const std::pair<const char*, int32_t> cases[] = {
        {"KEY_W", 79}, {"kEy_w", 79}, {"joy1", 13}, {"-- undefined --", 5}, {"NONE", INPUT_ACTION_NONE},
        {"UNDEFINED", INPUT_ACTION_NONE}, {"Nothing", INPUT_ACTION_NONE}, {"", INPUT_ACTION_NONE},
    };
    for (const auto& [name, code] : cases)
        EXPECT_EQ(keyCodeFromName(name), code) << name;
}

} // namespace
} // namespace kv
