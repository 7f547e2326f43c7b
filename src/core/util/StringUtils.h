// Small text helpers used across the engine: the tolerant number parser
// behind every numeric setting and field, blank trimming and skipping,
// hexadecimal text for byte blocks, and the fixed-size name copies.
//
// Numbers are parsed the same way whatever the process locale says.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kv {

// Fixed buffers for names (127 characters and a terminator) and for paths
// built from names (511 and a terminator).
inline constexpr size_t NAME_CAPACITY = 128;
inline constexpr size_t PATH_CAPACITY = 512;

inline constexpr float STRING_TO_FLOAT_FAILURE = -12345.0f;

// Accepts digits, '-' (anywhere), at most one '.' and at most one ',' (read
// as '.'); any other character, blanks and '+' included, gives
// STRING_TO_FLOAT_FAILURE. The accepted text is then read as far as it forms a
// decimal number ("1,5.3" gives 1.5, "-" gives 0); the empty text gives 0.
// The text ends at its first NUL.
float stringToFloat(std::string_view text);

// The part between the first and the last character that is not a space
// (only ' ' is blank). A text of spaces alone yields a single space.
std::string trimSpaces(std::string_view text);

// The first position at or after `position` that is not a space, line feed or
// carriage return; -1 when the text (or its first NUL) ends first, and for a
// negative position.
int32_t skipSpaces(std::string_view text, int32_t position);

// 2n upper-case hexadecimal digits, high nibble first.
std::string hexEncode(const void* bytes, size_t n);
// Fails, writing nothing, unless length(text) / 2 (rounded down) equals n
// and each of the first 2n characters is a hexadecimal digit (either case).
// An odd last character is ignored.
bool hexDecode(std::string_view text, void* out, size_t n);

// Zero-fills out and copies at most 127 characters of text (up to its first NUL).
void copyString128(char (&out)[NAME_CAPACITY], std::string_view text);
// The same for a 512-character buffer (at most 511 characters); returns out.
char* copyPathString(char (&out)[PATH_CAPACITY], std::string_view text);

// The name a script or a record hands over as a C string: at most 127
// characters, up to its first NUL; null gives the empty name.
std::string boundedName(const char* text);

// 'A'..'Z' lowered; every other byte (the code page's letters included) kept.
inline constexpr char lowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace kv
