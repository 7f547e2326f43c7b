/*
 * Turns a device type into a kind, and a data offset into an engine key code, from constant tables
 * and with no state that changes. The lookup picks its table by kind through rowsOf and scans it
 * for the offset, so an offset means nothing without its kind: 0x04 gives 1 for a mouse, 3 for a
 * joystick and 49 for a keyboard. An offset without a row comes out as INPUT_ACTION_NONE, not as
 * an error.
 */
#include "input/DeviceKeyTables.h"

#include "input/KeyCodeNames.h"

#include <array>
#include <iterator>
#include <span>

namespace kv {
namespace {

struct DeviceRow {
    int32_t code;
    uint32_t offset;
};

constexpr DeviceRow MOUSE_ROWS[] = {
    {0, 0x00}, {1, 0x04}, {4, 0x08}, {6, 0x0C}, {7, 0x0D}, {8, 0x0E}, {9, 0x0F}, {10, 0x10},
};

constexpr auto buildJoystickRows()
{
    // Three axis rows and 32 button rows make the 35. Button n sits at 0x30 + n and gets code 12 +
    // n, so the last one, n = 31, pairs 0x4F with 43.
    std::array<DeviceRow, 35> rows{};
    rows[0] = {2, 0x00};
    rows[1] = {3, 0x04};
    rows[2] = {4, 0x18}; // the first slider scrolls
    for (int32_t n = 0; n < 32; ++n)
        rows[static_cast<size_t>(3 + n)] = {12 + n, 0x30 + static_cast<uint32_t>(n)};
    return rows;
}

constexpr auto JOYSTICK_ROWS = buildJoystickRows();

constexpr DeviceRow KEYBOARD_ROWS[] = {
    {46, 0x0B},  {47, 0x02},  {48, 0x03},  {49, 0x04},  {50, 0x05},  {51, 0x06},  {52, 0x07},  {53, 0x08},
    {54, 0x09},  {55, 0x0A},  {57, 0x1E},  {58, 0x30},  {59, 0x2E},  {60, 0x20},  {61, 0x12},  {62, 0x21},
    {63, 0x22},  {64, 0x23},  {65, 0x17},  {66, 0x24},  {67, 0x25},  {68, 0x26},  {69, 0x32},  {70, 0x31},
    {71, 0x18},  {72, 0x19},  {73, 0x10},  {74, 0x13},  {75, 0x1F},  {76, 0x14},  {77, 0x16},  {78, 0x2F},
    {79, 0x11},  {80, 0x2D},  {81, 0x15},  {82, 0x2C},  {84, 0x45},  {85, 0xB5},  {86, 0x37},  {87, 0x4A},
    {88, 0x4E},  {89, 0x9C},  {90, 0x53},  {91, 0x52},  {92, 0x4F},  {93, 0x50},  {94, 0x51},  {95, 0x4B},
    {96, 0x4C},  {97, 0x4D},  {98, 0x47},  {99, 0x48},  {100, 0x49}, {102, 0x01}, {103, 0x3B}, {104, 0x3C},
    {105, 0x3D}, {106, 0x3E}, {107, 0x3F}, {108, 0x40}, {109, 0x41}, {110, 0x42}, {111, 0x43}, {112, 0x44},
    {113, 0x57}, {114, 0x58}, {115, 0x46}, {116, 0xC5}, {121, 0xCD}, {120, 0xCB}, {118, 0xC8}, {119, 0xD0},
    {123, 0xD2}, {124, 0xD3}, {125, 0xC7}, {126, 0xCF}, {127, 0xC9}, {128, 0xD1}, {129, 0x29}, {130, 0x0F},
    {131, 0x3A}, {132, 0x39}, {133, 0x1C}, {134, 0x0E}, {135, 0x1D}, {136, 0x38}, {137, 0x2A}, {138, 0xDB},
    {139, 0x9D}, {140, 0xB8}, {141, 0x36}, {142, 0xDC}, {144, 0x0C}, {145, 0x0D}, {146, 0x1A}, {147, 0x1B},
    {148, 0x27}, {149, 0x28}, {150, 0x2B}, {151, 0x33}, {152, 0x34}, {153, 0x35},
};
// A row lost or added in an edit stops the build here; the lookup takes its length from the array
// itself.
static_assert(std::size(KEYBOARD_ROWS) == 102);

constexpr DeviceRow PAD_ROWS[] = {
    {185, 0x5816}, {186, 0x5817}, {154, 0x5810}, {155, 0x5811}, {156, 0x5812}, {157, 0x5813}, {175, 0x5800},
    {176, 0x5801}, {177, 0x5802}, {178, 0x5803}, {179, 0x5814}, {180, 0x5815}, {181, 0x5804}, {182, 0x5805},
    {183, 0x5807}, {184, 0x5806}, {158, 0x5820}, {159, 0x5821}, {160, 0x5823}, {161, 0x5822}, {165, 0x5824},
    {162, 0x5826}, {163, 0x5827}, {164, 0x5825}, {166, 0x5830}, {167, 0x5831}, {168, 0x5833}, {169, 0x5832},
    {173, 0x5834}, {170, 0x5836}, {171, 0x5837}, {172, 0x5835}, {174, 0x00},
};
static_assert(std::size(PAD_ROWS) == 33);

// The spans view constant tables, so they stay valid for the whole run. A kind without a table
// gives an empty span, which the lookup walks zero times.
std::span<const DeviceRow> rowsOf(InputDeviceKind kind)
{
    switch (kind) {
    case INPUT_KIND_MOUSE: return MOUSE_ROWS;
    case INPUT_KIND_KEYBOARD: return KEYBOARD_ROWS;
    case INPUT_KIND_JOYSTICK: return JOYSTICK_ROWS;
    case INPUT_KIND_GAMEPAD: return PAD_ROWS;
    case INPUT_KIND_DRIVING: break;
    }
    return {};
}

} // namespace

InputDeviceKind inputDeviceKindFromType(uint32_t type)
{
    // The higher bytes hold the subtype and flags and must not take part: 0x0413 is still 0x13, a
    // keyboard.
    switch (type & 0xFF) {
    case 0x13: return INPUT_KIND_KEYBOARD;
    case 0x14: return INPUT_KIND_JOYSTICK;
    case 0x15: return INPUT_KIND_GAMEPAD;
    case 0x16: return INPUT_KIND_DRIVING;
    default: return INPUT_KIND_MOUSE;
    }
}

const char* inputDeviceKindName(InputDeviceKind kind)
{
    static constexpr const char* NAMES[] = {"Mouse", "Keyboard", "Joystick", "Gamepad", "Driving"};
    // The enum can hold any int32_t, so the range is checked before the value becomes an index.
    return kind >= INPUT_KIND_MOUSE && kind <= INPUT_KIND_DRIVING ? NAMES[kind] : "Mouse";
}

int32_t keyCodeFromDeviceOffset(InputDeviceKind kind, uint32_t offset)
{
    for (const DeviceRow& row : rowsOf(kind)) {
        if (row.offset == offset)
            return row.code;
    }
    return INPUT_ACTION_NONE;
}

} // namespace kv
