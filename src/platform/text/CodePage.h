// Conversion between 8-bit code pages and UTF-16, the two text forms the
// games' data uses. Code pages are named by their Windows numbers.
//
// Both directions convert the whole text. A character the target cannot hold
// becomes '?' (8-bit side) or U+FFFD (UTF-16 side).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kv::platform {

inline constexpr uint32_t CODE_PAGE_SYSTEM = 0; // the configured 8-bit page
inline constexpr uint32_t CODE_PAGE_UTF8 = 65001;

// Empty optional when the code page is not known to the system.
std::optional<std::string> utf16ToCodePage(std::u16string_view text, uint32_t codePage);
std::optional<std::u16string> codePageToUtf16(std::string_view text, uint32_t codePage);

} // namespace kv::platform
