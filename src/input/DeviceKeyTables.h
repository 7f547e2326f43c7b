// Which engine key code a device's datum carries: four tables of
// {key code, data offset} rows, one per device kind, searched in order. The
// offsets are those of the standard data formats (the keyboard's are its scan
// codes); the pad's rows above 0x5800 name codes for bindings that no device
// reports.
#pragma once

#include <cstdint>

namespace kv {

enum InputDeviceKind : int32_t {
    INPUT_KIND_MOUSE = 0,
    INPUT_KIND_KEYBOARD = 1,
    INPUT_KIND_JOYSTICK = 2,
    INPUT_KIND_GAMEPAD = 3,
    INPUT_KIND_DRIVING = 4,
};

// The kind from the low byte of a device type; any other type is a mouse.
InputDeviceKind inputDeviceKindFromType(uint32_t type);
// "Mouse", "Keyboard", "Joystick", "Gamepad", "Driving".
const char* inputDeviceKindName(InputDeviceKind kind);

// The code of the first row of the kind's table at the offset; NONE (187)
// when no row matches or the kind has no table.
int32_t keyCodeFromDeviceOffset(InputDeviceKind kind, uint32_t offset);

} // namespace kv
