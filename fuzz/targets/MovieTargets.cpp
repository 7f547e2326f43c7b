// Ogg Theora movies, as a movie texture plays them: the headers, then frame
// after frame converted to B, G, R, A and copied into a texture's rows, and
// at the end one rewind to the first frame, as a looping movie does. The
// texture is smaller than the frame in both directions, as a texture of
// another size would be; the frames decoded per input are bounded by their
// size, so a huge picture costs one frame, not a time-out.
#include "FuzzInput.h"
#include "FuzzTargets.h"

#include "render/resource/movie/TheoraDecoder.h"

#include <algorithm>
#include <vector>

namespace kv::fuzz {
namespace {

constexpr size_t TEXTURE_WIDTH = 64;
constexpr size_t TEXTURE_ROWS = 32;
constexpr size_t PIXEL_BUDGET = size_t{4} << 20;
constexpr size_t MAX_FRAMES = 32;
// Every frame is due: a long engine frame.
constexpr double FRAME_DELTA = 1.0;

} // namespace

void fuzzTheoraMovie(std::span<const uint8_t> bytes)
{
    FuzzInput input(bytes);
    MemoryStream stream = input.stream();
    TheoraDecoder decoder;
    if (!decoder.readHeaders(stream))
        return;
    const size_t pixels = std::max<size_t>(decoder.width() * decoder.height(), 1);
    const size_t frames = std::clamp<size_t>(PIXEL_BUDGET / pixels, 1, MAX_FRAMES);
    const size_t pitch = std::min(decoder.width(), TEXTURE_WIDTH) * 4;
    std::vector<uint8_t> texture(pitch * TEXTURE_ROWS);
    bool rewound = false;
    for (size_t i = 0; i < frames; ++i) {
        if (decoder.endOfStream()) {
            if (rewound)
                break;
            decoder.rewind();
            rewound = true;
        }
        if (decoder.frameNotDue(FRAME_DELTA))
            continue;
        decoder.decodeNextFrame();
        decoder.outputFrame(texture.data(), pitch, TEXTURE_ROWS);
    }
    decoder.close();
}

} // namespace kv::fuzz
