/*
 * Looks up what pointer input does in a camera mode: the mode selects a table row, and the row's
 * class then answers the three yes-or-no questions.
 */
#include "input/CameraModeRouting.h"

namespace kv {
namespace {

// None of the three class tests accepts this value, so it switches everything off.
constexpr int32_t NOTHING_CLASS = 5;

struct ModeRow {
    int32_t inputClass;
    int32_t route;
};

// The row position is the mode number, so order matters. A missing row would be zero-filled and
// act as class 0, which gathers movement.
constexpr ModeRow MODES[INPUT_CAMERA_MODE_COUNT] = {
    {0, 2}, // Observer
    {0, 4}, // Game
    {1, 4}, // Dialog
    {2, 4}, // DialogCursor
    {1, 6}, // Fixed
    {5, 0}, // Movie
    {2, 1}, // Stillframe
    {3, 1}, // Editor
    {4, 2}, // EditorFly
    {2, 7}, // 2d
    {2, 8}, // 3d
    {0, 9}, // GTA
    {3, 5}, // Player
};

bool inTable(int32_t mode)
{
    return mode >= 0 && mode < INPUT_CAMERA_MODE_COUNT;
}

} // namespace

int32_t inputClassByCameraMode(int32_t mode)
{
    return inTable(mode) ? MODES[mode].inputClass : NOTHING_CLASS;
}

int32_t pointerRouteByCameraMode(int32_t mode)
{
    return inTable(mode) ? MODES[mode].route : 0;
}

bool inputClassGathersMovement(int32_t inputClass)
{
    return inputClass == 0 || inputClass == 1 || inputClass == 4;
}

bool inputClassEnablesCursor(int32_t inputClass)
{
    return inputClass == 2 || inputClass == 3;
}

bool inputClassAllowsController(int32_t inputClass)
{
    return inputClass == 0 || inputClass == 4;
}

} // namespace kv
