// Conversion between the engine's 8-bit texts and wide (UTF-16) texts.
//
// Code pages are given by their Windows numbers; 0 means the configured 8-bit
// page (Windows-1251), which is what the engine's callers pass. An empty
// source, and a code page the system does not know (logged), give an empty
// result.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kv {

std::string wideToMultiByte(std::u16string_view text, uint32_t codePage = 0);
std::u16string multiByteToWide(std::string_view text, uint32_t codePage = 0);

} // namespace kv
