// Colours of three floats packed as the device takes them: 0x00RRGGBB, each
// channel limited to 0..1, times 255 and truncated (1.0 is 255, 0.999 is
// 254). Clear colours of the game's view are packed this way.
#pragma once

#include <cstdint>

namespace kv {

// A channel that is not a number counts as 0.
uint32_t packColorRGB(float red, float green, float blue);
// 0xAARRGGBB: the same with the alpha, packed alike, in the top byte.
uint32_t packColorARGB(float red, float green, float blue, float alpha);

} // namespace kv
