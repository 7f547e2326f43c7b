/*
 * Turns key codes into names and names back into codes. One table serves both directions: it is
 * built at the first lookup, first with every code undefined, then with the numbered runs, then
 * with the single names. Searching by name walks that table in code order, so a changed entry
 * there changes what the settings may contain as well as what is shown for a code.
 */
#include "input/KeyCodeNames.h"

#include <array>
#include <string>

namespace kv {
namespace {

constexpr const char* UNDEFINED_NAME = "-- Undefined --";
// Names count to 127 characters.
constexpr size_t NAME_LENGTH = 127;

// Folds only A to Z, whatever the locale. Both sides of a comparison are cut alike, so names that
// differ only after the 127th character count as equal.
std::string lowerAscii(const char* text)
{
    std::string lower = std::string(text).substr(0, NAME_LENGTH);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

// Neighbouring codes whose names differ only in their ending: the run at 103 with prefix "F",
// count 12 and first number 1 gives F1 at 103 up to F12 at 114.
struct NamedRun {
    int32_t firstCode;
    const char* prefix;
    int32_t count;
    // The n-th name of the run is the prefix and n from `firstNumber`, or
    // with letters the prefix and the n-th capital letter.
    int32_t firstNumber;
    // When true, firstNumber is ignored: the run at 57 gives KEY_A there and KEY_Z at 82.
    bool letters;
};

constexpr NamedRun NAMED_RUNS[] = {
    {12, "JOY", 32, 0, false},  {46, "KEY_", 10, 0, false}, {57, "KEY_", 26, 0, true},
    {91, "Gray", 10, 0, false}, {103, "F", 12, 1, false},
};

struct NamedCode {
    int32_t code;
    const char* name;
};

constexpr NamedCode NAMED_CODES[] = {
    {0, "--Mouse X-axis"},    {1, "--Mouse Y-axis"},      {2, "--Joystick X-axis"},  {3, "--Joystick Y-axis"},
    {4, "--Mouse Scroll-axis"}, {6, "MBTN0"},             {7, "MBTN1"},              {8, "MBTN2"},
    {9, "MBTN3"},             {10, "MBTN4"},              {84, "NumLock"},           {85, "GrayDivide"},
    {86, "GrayMult"},         {87, "GrayMinus"},          {88, "GrayPlus"},          {89, "GrayEnter"},
    {90, "GrayDot"},          {102, "Esc"},               {115, "ScrollLock"},       {116, "Pause"},
    {118, "UpArrow"},         {119, "DownArrow"},         {120, "LeftArrow"},        {121, "RightArrow"},
    {123, "INSERT"},          {124, "DELETE"},            {125, "HOME"},             {126, "END"},
    {127, "PGUP"},            {128, "PGDN"},              {129, "GRAVE"},            {130, "TAB"},
    {131, "CAPSLOCK"},        {132, "SPACE"},             {133, "RETURN"},           {134, "BACKSPACE"},
    {135, "LCONTROL"},        {136, "LALT"},              {137, "LSHIFT"},           {138, "LWIN"},
    {139, "RCONTROL"},        {140, "RALT"},              {141, "RSHIFT"},           {142, "RWIN"},
    {144, "MINUS"},           {145, "EQUALS"},            {146, "KEY_LBracket"},     {147, "KEY_RBracket"},
    {148, "KEY_Semicolon"},   {149, "KEY_Apostrophe"},    {150, "KEY_BackSlash"},    {151, "KEY_Comma"},
    {152, "KEY_Period"},      {153, "KEY_Slash"},         {154, "CrossUp"},          {155, "CrossDown"},
    {156, "CrossLeft"},       {157, "CrossRight"},        {158, "LThumbUP"},         {159, "LThumbDOWN"},
    {160, "LThumbLEFT"},      {161, "LThumbRIGHT"},       {162, "LThumbDOWNRIGHT"},  {163, "LThumbDOWNLEFT"},
    {164, "LThumbUPRIGHT"},   {165, "LThumbUPLEFT"},      {166, "RThumbUP"},         {167, "RThumbDOWN"},
    {168, "RThumbLEFT"},      {169, "RThumbRIGHT"},       {170, "RThumbDOWNRIGHT"},  {171, "RThumbDOWNLEFT"},
    {172, "RThumbUPRIGHT"},   {173, "RThumbUPLEFT"},      {174, "LThumbMove"},       {175, "PadA"},
    {176, "PadB"},            {177, "PadX"},              {178, "PadY"},             {179, "PadSTART"},
    {180, "PadBACK"},         {181, "PadRShoulder"},      {182, "PadLShoulder"},     {183, "PadRTrigger"},
    {184, "PadLTrigger"},     {185, "LThumb"},            {186, "RThumb"},           {187, "NONE"},
    {188, "UNDEFINED"},
};

struct KeyCodeTable {
    // The texts of the numbered names, which the pointers below refer to.
    std::array<std::string, INPUT_KEY_CODE_COUNT> texts;
    // These point into this object's own texts, so a copied table would still refer to the strings
    // of its source.
    std::array<const char*, INPUT_KEY_CODE_COUNT> names{};

    KeyCodeTable()
    {
        // Codes that neither list names, such as 5 and 11, keep this text.
        texts.fill(UNDEFINED_NAME);
        for (const NamedRun& run : NAMED_RUNS) {
            for (int32_t n = 0; n < run.count; ++n) {
                const std::string suffix =
                    run.letters ? std::string(1, static_cast<char>('A' + n)) : std::to_string(run.firstNumber + n);
                texts[static_cast<size_t>(run.firstCode + n)] = run.prefix + suffix;
            }
        }
        for (const NamedCode& named : NAMED_CODES)
            texts[static_cast<size_t>(named.code)] = named.name;
        // Taken last, since assigning to a string can move its characters and leave an earlier
        // pointer dangling.
        for (size_t code = 0; code < names.size(); ++code)
            names[code] = texts[code].c_str();
    }
};

const KeyCodeTable& table()
{
    // Built in place once and kept until the program exits, so the pointers handed out stay valid.
    static const KeyCodeTable codes;
    return codes;
}

} // namespace

const char* keyCodeNames(int32_t code)
{
    return code >= 0 && code < INPUT_KEY_CODE_COUNT ? table().names[static_cast<size_t>(code)] : "";
}

std::span<const char* const> keyCodeNameTable()
{
    return table().names;
}

int32_t keyCodeFromName(const char* name)
{
    if (!name || !*name)
        return INPUT_ACTION_NONE;
    const std::string wanted = lowerAscii(name);
    // Stops before 187, so "UNDEFINED" ends as INPUT_ACTION_NONE, not 188. The shared undefined
    // name gives 5, the lowest code bearing it.
    for (int32_t code = 0; code < INPUT_DEVICE_KEY_CODE_COUNT; ++code) {
        if (lowerAscii(keyCodeNames(code)) == wanted)
            return code;
    }
    return INPUT_ACTION_NONE;
}

} // namespace kv
