// printf-style formatting into a std::string of whatever length the text
// needs.
#pragma once

#include <cstdarg>
#include <string>

namespace kv {

// The whole formatted text; "" for a null format or a formatting error.
// `arguments` is consumed as by vsnprintf.
std::string formatWholeText(const char* format, va_list arguments) __attribute__((format(printf, 1, 0)));

} // namespace kv
