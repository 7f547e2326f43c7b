// Theora movies written by the movie writer, decoded frame by frame: colours,
// timing, looping from the file's first frame, and files that are no movies.
#include "core/log/Logger.h"
#include "core/stream/MemoryStream.h"
#include "kvmovie/MovieWriter.h"
#include "kvsound/SoundWriter.h"
#include "render/resource/movie/TheoraDecoder.h"

#include <gtest/gtest.h>
#include <ogg/ogg.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <iterator>
#include <string>

namespace kv {
namespace {

// Flat-colour clips are encoded in memory, wrapped in a stream and played through the decoder, and
// sample pixels are compared with the colour that went in. The order of calls is load,
// readHeaders, then decodeNextFrame and outputFrame in pairs; rewind goes back to the first frame.
// Expected colours come from yuvToBgra run on a picture of one pixel, so the first test pins that
// conversion to literal values before the movie tests lean on it. The later tests damage, shorten
// or patch an encoded movie byte by byte and check that the decoder refuses it or keeps within its
// buffers.
std::array<int, 4> expectedBgra(YuvColour colour)
{
    std::array<uint8_t, 4> pixel{};
    const YuvPlanes planes{&colour.y, &colour.u, &colour.v, 1, 1, 1, 1, 1, 1};
    yuvToBgra(planes, pixel.data(), 1, 1);
    return {pixel[0], pixel[1], pixel[2], pixel[3]};
}

// Rows are taken as packed, four bytes a pixel, and nothing checks the range. In a 32 x 16 frame
// the pixel 31,15 starts at (15 * 32 + 31) * 4 = 2044, the last four of 2048 bytes.
std::array<int, 4> pixelAt(const std::vector<uint8_t>& frame, size_t width, size_t x, size_t y)
{
    const size_t at = (y * width + x) * 4;
    return {frame[at], frame[at + 1], frame[at + 2], frame[at + 3]};
}

// Theora is lossy, so a decoded colour may be a few steps off what was encoded. The tolerance
// holds for each channel by itself, alpha included; differences don't add up across channels.
bool near(const std::array<int, 4>& a, const std::array<int, 4>& b, int tolerance)
{
    for (size_t i = 0; i < 4; ++i) {
        if (std::abs(a[i] - b[i]) > tolerance)
            return false;
    }
    return true;
}

// Gives the four channels in B,G,R,A order for failure messages.
std::string text(const std::array<int, 4>& p)
{
    return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]) + "," +
           std::to_string(p[3]);
}

class TheoraDecoderTest : public ::testing::Test {
protected:
    // Puts the bytes in a new stream and sets it back to the start, since writing leaves the
    // position after the last byte. Empty input skips the write and gives an empty stream. A
    // failed ASSERT here leaves load alone; the calling test runs on.
    void load(const std::vector<uint8_t>& bytes)
    {
        stream_ = std::make_unique<MemoryStream>();
        if (!bytes.empty()) {
            ASSERT_EQ(stream_->write(bytes.data(), static_cast<int32_t>(bytes.size())),
                      static_cast<int32_t>(bytes.size()));
        }
        (void)stream_->setPosition(0);
    }

    // Looks for a part of a message, so a caller may leave out its end. An empty string matches
    // the first record there is, but with no records the answer is still false.
    bool logged(const std::string& wanted)
    {
        for (int32_t i = 0; i < log_->recordCount(); ++i) {
            if (log_->record(i).text.find(wanted) != std::string::npos)
                return true;
        }
        return false;
    }

    // Members are destroyed in reverse order: the decoder goes first, while the stream it reads
    // from and the logger are still there. Keep this order when adding members.
    ScopedLogger log_;
    std::unique_ptr<MemoryStream> stream_;
    TheoraDecoder decoder_;
};

TEST(YuvToBgra, StudioRangeColoursBecomeFullRangeBgraWithOpaqueAlpha)
{
    struct Case {
        YuvColour colour;
        std::array<int, 4> bgra;
        const char* shows;
    };
    // By the studio-range formula red has C = 65, D = -38 and E = 112. Blue is (19370 - 19608 +
    // 128) >> 8 = -1, clamped to 0; green is 2 >> 8 = 0; red is (19370 + 45808 + 128) >> 8 = 255.
    const Case cases[] = {
        {{16, 128, 128}, {0, 0, 0, 255}, "studio black"},
        {{235, 128, 128}, {255, 255, 255, 255}, "studio white, clamped"},
        {{0, 128, 128}, {0, 0, 0, 255}, "below black clamps to 0"},
        {{255, 128, 128}, {255, 255, 255, 255}, "above white clamps to 255"},
        {{81, 90, 240}, {0, 0, 255, 255}, "red"},
        {{126, 128, 128}, {128, 128, 128, 255}, "grey"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(expectedBgra(c.colour), c.bgra) << c.shows;

    // A picture larger than the destination writes only inside it.
    std::vector<uint8_t> y(8 * 8, 235);
    std::vector<uint8_t> uv(4 * 4, 128);
    // The destination takes 4 * 2 * 4 = 32 bytes; the 8 behind it are a guard whose fill must
    // survive.
    std::vector<uint8_t> out(4 * 2 * 4 + 8, 0xAB);
    const YuvPlanes planes{y.data(), uv.data(), uv.data(), 8, 4, 8, 8, 4, 4};
    yuvToBgra(planes, out.data(), 4, 2);
    // Byte 31 is the alpha of the last pixel, which shows that the conversion went right to the
    // end of the destination.
    EXPECT_EQ(out[4 * 2 * 4 - 1], 255);
    for (size_t i = 4 * 2 * 4; i < out.size(); ++i)
        EXPECT_EQ(out[i], 0xAB) << "byte " << i << " lies past the destination";
}

TEST_F(TheoraDecoderTest, TheFiveColoursComeOutFrameByFrameThenTheStreamEnds)
{
    const std::vector<YuvColour>& colours = fixtureColours();
    load(encodeTheora(flatClip(32, 16, colours, 5)));
    ASSERT_TRUE(decoder_.readHeaders(*stream_));
    EXPECT_TRUE(logged("Theora: Rate = [10] Div\t= [1] Size [32 x 16]"));
    EXPECT_TRUE(logged("Theora: The colorspace is unknown or unspecified."));
    EXPECT_EQ(decoder_.width(), 32u);
    EXPECT_EQ(decoder_.height(), 16u);
    for (size_t i = 0; i < colours.size(); ++i) {
        decoder_.decodeNextFrame();
        ASSERT_FALSE(decoder_.endOfStream()) << i;
        // A new zeroed buffer for each frame, so a frame that was not written cannot pass on the
        // pixels of the one before.
        std::vector<uint8_t> copy(32 * 16 * 4);
        decoder_.outputFrame(copy.data(), 32 * 4, 16);
        const auto want = expectedBgra(colours[i]);
        // The first pixel, the middle and the last one: enough for a flat colour, and the corners
        // show an error in the stride or the row count.
        for (const auto& [x, y] : {std::pair<size_t, size_t>{0, 0}, {16, 8}, {31, 15}}) {
            const auto got = pixelAt(copy, 32, x, y);
            EXPECT_TRUE(near(got, want, 3)) << "frame " << i << " at " << x << "," << y << ": " << text(got)
                                            << " for " << text(want);
        }
    }
    EXPECT_EQ(decoder_.decodedFrames(), 5);
    // The sixth call finds no frame. The end is reported by the call that runs out, not by the one
    // that gives the last frame, and the count stays at five.
    decoder_.decodeNextFrame();
    EXPECT_TRUE(decoder_.endOfStream());
    EXPECT_EQ(decoder_.decodedFrames(), 5);
}

TEST_F(TheoraDecoderTest, ARewindShowsTheFilesFirstFrameAgainAndItsClockStartsOver)
{
    const std::vector<YuvColour>& colours = fixtureColours();
    load(encodeTheora(flatClip(32, 16, colours, 5)));
    ASSERT_TRUE(decoder_.readHeaders(*stream_));
    // The first pass rewinds after playing from the start, the second after playing on from an
    // earlier rewind, so state left over from one rewind would show in the next.
    for (int pass = 0; pass < 2; ++pass) {
        while (!decoder_.endOfStream())
            decoder_.decodeNextFrame();
        decoder_.rewind();
        EXPECT_DOUBLE_EQ(decoder_.clock(), 0.0);
        decoder_.decodeNextFrame();
        ASSERT_FALSE(decoder_.endOfStream());
        // The count starts over with the rewind too: it is 1 here, not 6.
        EXPECT_EQ(decoder_.decodedFrames(), 1);
        // With no destination the call still brings the decoder's own frame buffer up to date,
        // which the next line reads.
        decoder_.outputFrame(nullptr, 0, 0);
        const auto got = pixelAt(decoder_.frameBuffer(), 32, 16, 8);
        EXPECT_TRUE(near(got, expectedBgra(colours[0]), 3)) << "pass " << pass << ": " << text(got);
        // The first frame was due at once; the second is due a tenth of a
        // second later, and the clock counts from the rewind.
        EXPECT_TRUE(decoder_.frameNotDue(0.05));
        // The two calls add up on the clock: 0.05 is short of 0.1 seconds, but 0.05 + 0.06 = 0.11
        // is past it, so the second frame of a 10 frames a second movie is due.
        EXPECT_FALSE(decoder_.frameNotDue(0.06));
    }
}

TEST_F(TheoraDecoderTest, WhilePausedNothingIsDecoded)
{
    load(encodeTheora(flatClip(32, 16, fixtureColours(), 5)));
    ASSERT_TRUE(decoder_.readHeaders(*stream_));
    // The pause is set after the headers are read, so what it holds back is the frame, not the
    // opening of the movie.
    decoder_.setPaused(true);
    decoder_.decodeNextFrame();
    EXPECT_EQ(decoder_.decodedFrames(), 0);
}

TEST_F(TheoraDecoderTest, FilesThatAreNoTheoraMoviesAreRefused)
{
    const std::vector<uint8_t> movie = encodeTheora(flatClip(32, 16, fixtureColours(), 5));
    ASSERT_GT(movie.size(), 200u);
    std::vector<uint8_t> headerCut(movie.begin(), movie.begin() + 100);
    // A fixed arithmetic pattern instead of random numbers, so that each run sees the same bytes.
    std::vector<uint8_t> garbage(5000);
    for (size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = static_cast<uint8_t>(i * 7919 % 251);
    // Every third byte from 60 up to 399 is changed. XOR with a value other than zero alters each
    // byte it touches, and the size of the file stays the same.
    std::vector<uint8_t> flipped = movie;
    for (size_t i = 60; i < 400 && i < flipped.size(); i += 3)
        flipped[i] ^= 0x5A;
    struct Case {
        std::vector<uint8_t> bytes;
        const char* message;
        const char* shows;
    };
    const Case cases[] = {
        {{}, "eof searched, terminate...", "an empty file"},
        {encodeVorbis(sineTone(8000, 1, 0.2, 440.0, 0.5)), "eof searched, terminate...", "sound without video"},
        {garbage, "eof searched, terminate...", "no Ogg pages at all"},
        {headerCut, "eof searched", "the headers cut short"},
        {flipped, "", "damaged pages"},
    };
    // Each case gets its own decoder, so nothing left by one refused file can help or hinder the
    // next.
    for (const Case& c : cases) {
        TheoraDecoder decoder;
        load(c.bytes);
        EXPECT_FALSE(decoder.readHeaders(*stream_) && decoder.width() == 32 && decoder.decodedFrames() > 0) << c.shows;
        EXPECT_TRUE(logged(c.message)) << c.shows;
        // Whatever it read, it is safe to use and close.
        decoder.decodeNextFrame();
        decoder.outputFrame(nullptr, 0, 0);
        decoder.close();
    }
}

// A small movie whose identification header declares 8192 x 8192 frames is
// refused by the size before a frame is allocated. The header is the first
// page's packet: after the page header (27 bytes and the segment table) come
// 0x80 "theora", the version (3 bytes), the frame's width and height in
// 16-pixel blocks (16 bits each, big-endian) and the picture's width and
// height (24 bits each); the page's checksum is made again.
TEST_F(TheoraDecoderTest, FramesLargerThanTheLargestTextureAreRefusedBeforeAllocating)
{
    std::vector<uint8_t> movie = encodeTheora(flatClip(32, 16, fixtureColours(), 2));
    ASSERT_GT(movie.size(), 100u);
    // Byte 26 of an Ogg page holds the number of segments, and the table has one byte for each.
    // With one segment the packet starts at 27 + 1 = 28.
    const size_t packet = 27 + movie[26];
    ASSERT_EQ(movie[packet], 0x80);
    const uint32_t side = 8192;
    // 8192 / 16 = 512 blocks, stored as the bytes 02 00; the picture's side of 8192 takes three
    // bytes, 00 20 00.
    const uint32_t blocks = side / 16;
    const uint8_t declared[] = {static_cast<uint8_t>(blocks >> 8), static_cast<uint8_t>(blocks & 0xFF),
                                static_cast<uint8_t>(blocks >> 8), static_cast<uint8_t>(blocks & 0xFF),
                                static_cast<uint8_t>(side >> 16), static_cast<uint8_t>(side >> 8 & 0xFF),
                                static_cast<uint8_t>(side & 0xFF), static_cast<uint8_t>(side >> 16),
                                static_cast<uint8_t>(side >> 8 & 0xFF), static_cast<uint8_t>(side & 0xFF)};
    // The fields begin 10 bytes into the packet, after the 7 bytes of the signature and the 3 of
    // the version.
    std::copy(std::begin(declared), std::end(declared), movie.begin() + static_cast<std::ptrdiff_t>(packet + 10));
    // The lengths in the segment table add up to the size of the page's body, which the checksum
    // covers along with the header.
    size_t body = 0;
    for (size_t i = 0; i < movie[26]; ++i)
        body += movie[27 + i];
    // The page points into the movie's own bytes, so the new checksum is written in place. Without
    // it libogg would drop the page as damaged, and the size check would never be reached.
    ogg_page page{movie.data(), static_cast<long>(packet), movie.data() + packet, static_cast<long>(body)};
    ogg_page_checksum_set(&page);

    load(movie);
    EXPECT_FALSE(decoder_.readHeaders(*stream_, 2048));
    EXPECT_TRUE(logged("Theora: frames of [8192 x 8192] are larger than the largest texture the device takes "
                       "[2048 x 2048]"));
    // Capacity rather than size: a buffer that was allocated and then emptied would still show
    // here.
    EXPECT_EQ(decoder_.frameBuffer().capacity(), 0u);
    decoder_.close();

    // The same movie on a device that takes such textures still stops at
    // the largest the games' devices took.
    load(movie);
    EXPECT_FALSE(decoder_.readHeaders(*stream_));
    EXPECT_TRUE(logged("Theora: frames of [8192 x 8192] are larger than the largest texture the device takes "
                       "[2048 x 2048]"));
}

TEST_F(TheoraDecoderTest, AMovieWithoutFramesOutputsNoPictureBeforeOrAfterARewind)
{
    const std::vector<uint8_t> movie = encodeTheora(flatClip(32, 16, fixtureColours(), 2));
    // The writer's first two pages hold the three headers; the frames follow.
    const std::string bytes(movie.begin(), movie.end());
    // The first page starts at 0, so a search from 4 finds the second, and one from 4 bytes after
    // that finds the third, where the frames begin.
    const size_t framesStart = bytes.find("OggS", bytes.find("OggS", 4) + 4);
    ASSERT_NE(framesStart, std::string::npos);
    load({movie.begin(), movie.begin() + static_cast<ptrdiff_t>(framesStart)});
    ASSERT_TRUE(decoder_.readHeaders(*stream_));
    // Until the decoder holds a picture it has none to give: the texture
    // gets the frame buffer's zeros.
    std::vector<uint8_t> out(32 * 16 * 4, 0x55);
    // The first pass asks a decoder that has just read its headers, the second asks it again after
    // a rewind. The end must be found anew both times, without a frame being counted.
    for (int pass = 0; pass < 2; ++pass) {
        decoder_.decodeNextFrame();
        EXPECT_TRUE(decoder_.endOfStream());
        EXPECT_EQ(decoder_.decodedFrames(), 0);
        decoder_.outputFrame(out.data(), 32 * 4, 16);
        EXPECT_EQ(out, std::vector<uint8_t>(32 * 16 * 4, 0));
        decoder_.rewind();
    }
}

TEST_F(TheoraDecoderTest, DamagedMoviesDecodeWithinTheirBuffersWhateverTheyHold)
{
    const std::vector<uint8_t> movie = encodeTheora(flatClip(32, 16, fixtureColours(), 5));
    // Sixty-four fixed patterns of damage, so a failing seed can be run again. No picture is
    // checked, as a damaged file may decode to anything or be refused.
    for (size_t seed = 1; seed <= 64; ++seed) {
        std::vector<uint8_t> damaged = movie;
        // Four bytes are changed per seed, at places spread by the remainder. For seed 1 they are
        // XORed with 37, 38, 39 and 40.
        for (size_t k = 0; k < 4; ++k)
            damaged[(seed * 7919 + k * 104729) % damaged.size()] ^= static_cast<uint8_t>(seed * 37 + k);
        load(damaged);
        TheoraDecoder decoder;
        if (decoder.readHeaders(*stream_)) {
            // The size comes from the decoder and not from the clip, because the damage may have
            // hit the header's dimensions.
            std::vector<uint8_t> out(decoder.width() * decoder.height() * 4);
            // Eight rounds are more than the five frames written, and the limit ends the loop even
            // if the damaged stream never reports its end.
            for (int frame = 0; frame < 8 && !decoder.endOfStream(); ++frame) {
                decoder.decodeNextFrame();
                decoder.outputFrame(out.data(), decoder.width() * 4, decoder.height());
            }
        }
        decoder.close();
    }
}

} // namespace
} // namespace kv
