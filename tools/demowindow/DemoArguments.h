// The command-line values the demo tools share, read strictly: a value that
// is not exactly what the option takes is refused with the reason, never
// read as a part of itself or as zero.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

namespace kv::demo {

// A frame count: a whole number of at least 1.
bool parseFrames(const std::string& text, long& frames);
// A colour as six hexadecimal digits, RRGGBB.
bool parseColor(const std::string& text, uint32_t& color);
// WIDTHxHEIGHT, each 1..8192.
bool parseSize(const std::string& text, int& width, int& height);

enum class Parsed { RUN, HELP, WRONG };

// Answers the reason a value is refused, or an empty text when it is taken.
using TakeOption = std::function<std::string(const std::string& option, const std::string& value)>;

// Walks the `--option value` pairs of a command line: "--help" or "-h" gives
// HELP; an option not in `known`, a missing value or a value `take` refuses
// is printed on stderr as "<program>: <reason>" followed by `usage`, and
// gives WRONG.
Parsed parseOptionPairs(int argc, char** argv, const char* program, const char* usage,
                        std::initializer_list<std::string_view> known, const TakeOption& take);

// Prints "<program>: <reason>" and the usage on stderr; WRONG.
Parsed refuse(const char* program, const char* usage, const std::string& reason);

// True when the window system draws into no screen anyone sees (SDL's
// offscreen or dummy driver): a demo that runs until its window is closed
// would then never end.
bool windowDrawsNowhere();

} // namespace kv::demo
