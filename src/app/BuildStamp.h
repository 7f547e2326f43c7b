// The executable's build time as ctime writes it, without the line break:
// "Mon Dec 14 09:40:00 2026".
#pragma once

#include <string>

namespace kv {

// From the compiler's __DATE__ ("Dec 14 2026") and __TIME__ ("09:40:00");
// "" when they cannot be read.
std::string buildStampFromCompiler(const char* date, const char* time);

} // namespace kv
