// The engine's key codes by name: the input vocabulary the key bindings of
// the settings files are written in. Codes 0..186 are the keys, buttons and
// axes of the devices (several codes without a device share the name
// "-- Undefined --"); 187 is no key, 188 a code no device delivers.
#pragma once

#include <cstdint>
#include <span>

namespace kv {

inline constexpr int32_t INPUT_KEY_CODE_COUNT = 189;
// The searched codes: those a device can deliver.
inline constexpr int32_t INPUT_DEVICE_KEY_CODE_COUNT = 187;
inline constexpr int32_t INPUT_ACTION_NONE = 187;
inline constexpr int32_t INPUT_ACTION_UNDEFINED = 188;

// The name of a code 0..188; "" for any other.
const char* keyCodeNames(int32_t code);
// Every name in code order.
std::span<const char* const> keyCodeNameTable();
// The lowest device code 0..186 whose name equals `name` without regard to
// case; INPUT_ACTION_NONE when none does ("NONE" and "UNDEFINED" included).
int32_t keyCodeFromName(const char* name);

} // namespace kv
