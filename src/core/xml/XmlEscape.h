// Text for XML values and attributes. Printable ASCII stays as it is; the
// markup characters become entities; every other byte (controls, 127, and
// the upper half of the 8-bit code page) and the exclamation mark become a
// numeric reference to the UTF-16 unit that the byte stands for in the
// configured code page (0xC0 in Windows-1251 is "&#x0410;").
#pragma once

#include <string>
#include <string_view>

namespace kv {

// The text ends at its first NUL.
std::string escapeXmlText(std::string_view text);

} // namespace kv
