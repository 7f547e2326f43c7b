// The engine's colour value: four floats r, g, b, a, set from hexadecimal text
// (settings, 2D item descriptions, scripts) or from packed integers. Bytes
// become byte / 255, so components set that way lie in 0..1.
#pragma once

#include <cstdint>
#include <type_traits>

namespace kv {

struct ARGBColor {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    // "RRGGBB" (a becomes 1) or "AARRGGBB", after an optional "#" and then an
    // optional lower-case "x". Other lengths fail without a message; a
    // non-hexadecimal digit logs it and fails. Null text fails.
    bool parse(const char* text);
    // Exactly six digits RRGGBB; a is left alone.
    bool parseRGB(const char* text);
    // 0xRRGGBB; a is left alone.
    void fromRGB(uint32_t rgb);
    // 0xAARRGGBB.
    void fromARGB(uint32_t argb);
    // parse, then r, g and b halved: the colour form of 2D items and scripts.
    bool setRGBText(const char* text);
    // fromARGB, then r, g and b halved. Always true.
    bool setInt(int32_t argb);
    void set(float red, float green, float blue);
    void setRGBA(float red, float green, float blue, float alpha);

    friend constexpr bool operator==(const ARGBColor&, const ARGBColor&) = default;
};

static_assert(sizeof(ARGBColor) == 16 && std::is_standard_layout_v<ARGBColor>);

} // namespace kv
