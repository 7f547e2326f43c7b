/*
 * Converts hexadecimal text and packed integers into float colours. Text passes through
 * parseHexDigits into one integer, which fromRGB or fromARGB then splits into bytes, so both kinds
 * of input share the same scaling. setRGBText and setInt halve the result afterwards; set and
 * setRGBA store their values as given.
 */
#include "core/util/ARGBColor.h"

#include "core/log/Logger.h"
#include "core/util/StringUtils.h"

#include <cstring>

namespace kv {
namespace {

constexpr float BYTE_TO_UNIT = 1.0f / 255.0f;

// The value of `count` hexadecimal digits, assembled from the last digit to the
// first; the first offending character found that way is logged (lowered).
bool parseHexDigits(const char* digits, size_t count, uint32_t& value)
{
    uint32_t result = 0;
    int shift = 0;
    // The last digit has shift 0 and each earlier one 4 more: "1F" gives 15 | 1 << 4 = 31. Eight
    // digits end at shift 28 and just fill the 32 bits.
    for (size_t i = count; i-- > 0; shift += 4) {
        const char c = lowerAscii(digits[i]);
        uint32_t nibble = 0;
        if (c >= '0' && c <= '9')
            nibble = static_cast<uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'f')
            nibble = static_cast<uint32_t>(c - 'a' + 10);
        else
            return logger().error("Unexpected symbol [%c] in color value string", c);
        result |= nibble << shift;
    }
    value = result;
    return true;
}

} // namespace

bool ARGBColor::parse(const char* text)
{
    if (!text)
        return false;
    if (*text == '#')
        ++text;
    // "#xFF8000" is accepted, but "0xFF8000" is not: it counts as eight digits and fails on its x.
    if (*text == 'x')
        ++text;
    const size_t count = std::strlen(text);
    if (count == 6) {
        a = 1.0f;
        return parseRGB(text);
    }
    if (count != 8)
        return false;
    uint32_t argb = 0;
    if (!parseHexDigits(text, count, argb))
        return false;
    fromARGB(argb);
    return true;
}

bool ARGBColor::parseRGB(const char* text)
{
    if (!text || std::strlen(text) != 6)
        return false;
    uint32_t rgb = 0;
    if (!parseHexDigits(text, 6, rgb))
        return false;
    fromRGB(rgb);
    return true;
}

void ARGBColor::fromRGB(uint32_t rgb)
{
    r = static_cast<float>((rgb >> 16) & 0xFF) * BYTE_TO_UNIT;
    g = static_cast<float>((rgb >> 8) & 0xFF) * BYTE_TO_UNIT;
    b = static_cast<float>(rgb & 0xFF) * BYTE_TO_UNIT;
}

void ARGBColor::fromARGB(uint32_t argb)
{
    a = static_cast<float>((argb >> 24) & 0xFF) * BYTE_TO_UNIT;
    fromRGB(argb);
}

bool ARGBColor::setRGBText(const char* text)
{
    if (!parse(text))
        return false;
    // Reached only after a successful parse, so a refused text does not darken the old colour.
    // "FF8000" ends as r 0.5, g about 0.25, b 0, a 1.
    r *= 0.5f;
    g *= 0.5f;
    b *= 0.5f;
    return true;
}

bool ARGBColor::setInt(int32_t argb)
{
    // The cast keeps the bits, so -1 is 0xFFFFFFFF: alpha 1 and 0.5 in the other three.
    fromARGB(static_cast<uint32_t>(argb));
    r *= 0.5f;
    g *= 0.5f;
    b *= 0.5f;
    return true;
}

void ARGBColor::set(float red, float green, float blue)
{
    r = red;
    g = green;
    b = blue;
}

void ARGBColor::setRGBA(float red, float green, float blue, float alpha)
{
    set(red, green, blue);
    a = alpha;
}

} // namespace kv
