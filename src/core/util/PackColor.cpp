#include "core/util/PackColor.h"

namespace kv {
namespace {

uint32_t channelByte(float value)
{
    // Written so that NaN fails both tests and becomes 0: converting it, or a
    // value out of range, to an integer is undefined.
    if (!(value > 0.0f))
        return 0;
    if (!(value < 1.0f))
        return 255;
    return static_cast<uint32_t>(value * 255.0f);
}

} // namespace

uint32_t packColorRGB(float red, float green, float blue)
{
    return channelByte(red) << 16 | channelByte(green) << 8 | channelByte(blue);
}

uint32_t packColorARGB(float red, float green, float blue, float alpha)
{
    return channelByte(alpha) << 24 | packColorRGB(red, green, blue);
}

} // namespace kv
