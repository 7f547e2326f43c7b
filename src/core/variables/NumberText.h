// Numbers as the variable cells read and write them: the leading number of a
// text the way the C library reads it, and fixed-point text with a chosen
// number of decimals. Both work in the C locale whatever the process locale.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kv {

// Skips blanks, takes an optional sign, then the longest decimal number
// ("1.5e3", ".5", "inf", "nan") or hexadecimal number ("0x1A") at the start;
// 0 when there is none. A comma ends the number: "1,5" reads 1.
double leadingNumber(std::string_view text);

// The value with exactly `decimals` decimals (0 to 20; others are clamped),
// like "%.*f": 2.5 with 6 decimals is "2.500000".
std::string formatFixed(double value, int32_t decimals);

// The integer part of a value (toward zero), held to the int32 range; NaN
// gives 0.
int32_t truncateToInt32(double value);

} // namespace kv
