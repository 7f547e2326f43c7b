// The command-line values the demo tools share, read strictly: a value that
// is not exactly what the option takes is refused with the reason, never
// read as a part of itself or as zero.
#pragma once

#include <cstdint>
#include <string>

namespace kv::demo {

// A frame count: a whole number of at least 1.
bool parseFrames(const std::string& text, long& frames);
// A colour as six hexadecimal digits, RRGGBB.
bool parseColor(const std::string& text, uint32_t& color);
// WIDTHxHEIGHT, each 1..8192.
bool parseSize(const std::string& text, int& width, int& height);

// True when the window system draws into no screen anyone sees (SDL's
// offscreen or dummy driver): a demo that runs until its window is closed
// would then never end.
bool windowDrawsNowhere();

} // namespace kv::demo
