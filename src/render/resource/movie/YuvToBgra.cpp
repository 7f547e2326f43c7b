// The conversion is most of a movie frame's cost, so whole runs of 16 pixels
// go through SSE2 in 16-bit lanes. 298 C overflows 16 bits, but each product
// splits into a multiple of 256, which passes the shift whole, and a small
// rest (298 = 256 + 42, 516 = 512 + 4, -208 = -256 + 48, 409 = 512 - 103):
//   B = C + 2 D + ((42 C + 4 D + 128) >> 8)
//   G = C - E + ((42 C - 100 D + 48 E + 128) >> 8)
//   R = C + 2 E + ((42 C - 103 E + 128) >> 8)
// The rests stay within -19,388..29,062 for every input, so the results are
// the formula's to the bit; the saturating pack is the clamp. The picture's
// edges (its last pixels, odd sizes, chroma shorter than half the width)
// take the formula itself, one pixel at a time.
#include "render/resource/movie/YuvToBgra.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kv {
namespace {

uint8_t clampYuvByte(int32_t value)
{
    return static_cast<uint8_t>(std::clamp(value, 0, 255));
}

void bgraPixel(uint8_t y, uint8_t u, uint8_t v, uint8_t* pixel)
{
    const int32_t C = y - 16;
    const int32_t D = u - 128;
    const int32_t E = v - 128;
    pixel[0] = clampYuvByte((298 * C + 516 * D + 128) >> 8);
    pixel[1] = clampYuvByte((298 * C - 100 * D - 208 * E + 128) >> 8);
    pixel[2] = clampYuvByte((298 * C + 409 * E + 128) >> 8);
    pixel[3] = 255;
}

#if defined(__SSE2__)
constexpr size_t YUV_BLOCK_PIXELS = 16;

// One block: 16 luma samples, the 8 chroma samples under them, 64 bytes out.
void bgraBlock(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* out)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i round = _mm_set1_epi16(128);
    const __m128i luma = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y));
    const __m128i offset16 = _mm_set1_epi16(16);
    const __m128i offset128 = _mm_set1_epi16(128);
    const __m128i cLow = _mm_sub_epi16(_mm_unpacklo_epi8(luma, zero), offset16);
    const __m128i cHigh = _mm_sub_epi16(_mm_unpackhi_epi8(luma, zero), offset16);
    const __m128i d = _mm_sub_epi16(_mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(u)), zero),
                                    offset128);
    const __m128i e = _mm_sub_epi16(_mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(v)), zero),
                                    offset128);

    // Per chroma sample: the whole part added after the shift and the rest
    // added before it.
    const __m128i bWhole = _mm_add_epi16(d, d);
    const __m128i bRest = _mm_add_epi16(_mm_slli_epi16(d, 2), round);
    const __m128i gWhole = _mm_sub_epi16(zero, e);
    const __m128i gRest = _mm_add_epi16(
        _mm_add_epi16(_mm_mullo_epi16(d, _mm_set1_epi16(-100)), _mm_mullo_epi16(e, _mm_set1_epi16(48))), round);
    const __m128i rWhole = _mm_add_epi16(e, e);
    const __m128i rRest = _mm_add_epi16(_mm_mullo_epi16(e, _mm_set1_epi16(-103)), round);

    const __m128i c42Low = _mm_mullo_epi16(cLow, _mm_set1_epi16(42));
    const __m128i c42High = _mm_mullo_epi16(cHigh, _mm_set1_epi16(42));
    // Each chroma sample serves two neighbouring pixels.
    const auto channel = [&](__m128i whole, __m128i rest) {
        const __m128i wholeLow = _mm_unpacklo_epi16(whole, whole);
        const __m128i wholeHigh = _mm_unpackhi_epi16(whole, whole);
        const __m128i restLow = _mm_unpacklo_epi16(rest, rest);
        const __m128i restHigh = _mm_unpackhi_epi16(rest, rest);
        const __m128i low =
            _mm_add_epi16(_mm_add_epi16(cLow, wholeLow), _mm_srai_epi16(_mm_add_epi16(c42Low, restLow), 8));
        const __m128i high =
            _mm_add_epi16(_mm_add_epi16(cHigh, wholeHigh), _mm_srai_epi16(_mm_add_epi16(c42High, restHigh), 8));
        return _mm_packus_epi16(low, high);
    };
    const __m128i b = channel(bWhole, bRest);
    const __m128i g = channel(gWhole, gRest);
    const __m128i r = channel(rWhole, rRest);
    const __m128i a = _mm_set1_epi8(static_cast<char>(0xFF));

    const __m128i bgLow = _mm_unpacklo_epi8(b, g);
    const __m128i bgHigh = _mm_unpackhi_epi8(b, g);
    const __m128i raLow = _mm_unpacklo_epi8(r, a);
    const __m128i raHigh = _mm_unpackhi_epi8(r, a);
    __m128i* target = reinterpret_cast<__m128i*>(out);
    _mm_storeu_si128(target, _mm_unpacklo_epi16(bgLow, raLow));
    _mm_storeu_si128(target + 1, _mm_unpackhi_epi16(bgLow, raLow));
    _mm_storeu_si128(target + 2, _mm_unpacklo_epi16(bgHigh, raHigh));
    _mm_storeu_si128(target + 3, _mm_unpackhi_epi16(bgHigh, raHigh));
}
#endif

} // namespace

void yuvToBgra(const YuvPlanes& planes, uint8_t* out, size_t outWidth, size_t outHeight)
{
    if (!planes.y || !planes.u || !planes.v || !out)
        return;
    const size_t rows = std::min(planes.height, outHeight);
    const size_t columns = std::min(planes.width, outWidth);
    const size_t lastChromaColumn = planes.uvWidth > 0 ? planes.uvWidth - 1 : 0;
    const size_t lastChromaRow = planes.uvHeight > 0 ? planes.uvHeight - 1 : 0;
#if defined(__SSE2__)
    // Blocks whose luma and chroma lie wholly inside the planes.
    const size_t blockEnd =
        std::min(columns / YUV_BLOCK_PIXELS, planes.uvWidth / (YUV_BLOCK_PIXELS / 2)) * YUV_BLOCK_PIXELS;
#else
    const size_t blockEnd = 0;
#endif
    for (size_t r = 0; r < rows; ++r) {
        const uint8_t* yRow = planes.y + static_cast<ptrdiff_t>(r) * planes.yStride;
        const ptrdiff_t chromaOffset = static_cast<ptrdiff_t>(std::min(r / 2, lastChromaRow)) * planes.uvStride;
        const uint8_t* uRow = planes.u + chromaOffset;
        const uint8_t* vRow = planes.v + chromaOffset;
        uint8_t* row = out + r * outWidth * 4;
        size_t c = 0;
#if defined(__SSE2__)
        for (; c < blockEnd; c += YUV_BLOCK_PIXELS)
            bgraBlock(yRow + c, uRow + c / 2, vRow + c / 2, row + c * 4);
#endif
        for (; c < columns; ++c) {
            const size_t chroma = std::min(c / 2, lastChromaColumn);
            bgraPixel(yRow[c], uRow[chroma], vRow[chroma], row + c * 4);
        }
    }
}

} // namespace kv
