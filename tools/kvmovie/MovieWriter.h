// Movies made by code for test fixtures and sample data, written as Ogg
// Theora (4:2:0) through libtheoraenc: runs of flat colours given in Y'CbCr,
// and a lighthouse beam sweeping over the sea for the sample.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

struct YuvColour {
    uint8_t y = 16;
    uint8_t u = 128;
    uint8_t v = 128;
};

// One picture per frame: full-size luma, chroma at half width and height.
struct YuvFrame {
    std::vector<uint8_t> y;
    std::vector<uint8_t> u;
    std::vector<uint8_t> v;
};

struct MovieClip {
    int32_t width = 32;   // a multiple of 16
    int32_t height = 16;  // a multiple of 16
    int32_t fpsNumerator = 10;
    int32_t fpsDenominator = 1;
    std::vector<YuvFrame> frames;
};

// The five flat colours of the fixtures: black, white, red, green, blue.
const std::vector<YuvColour>& fixtureColours();
// `count` frames, frame i all of colours[i % size].
MovieClip flatClip(int32_t width, int32_t height, const std::vector<YuvColour>& colours, int32_t count);
// A beam turning over a dark sea, `count` frames.
MovieClip lighthouseClip(int32_t width, int32_t height, int32_t count);

// Encodes the clip as Ogg Theora at its best quality; empty on failure.
std::vector<uint8_t> encodeTheora(const MovieClip& clip);
// The same into a file, folders made as needed; false on failure.
[[nodiscard]] bool writeTheoraFile(const MovieClip& clip, const std::string& path);

} // namespace kv
