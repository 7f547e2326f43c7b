/*
 * Builds small clips of Y'CbCr frames in memory and encodes them as an Ogg Theora stream, returned
 * as bytes or saved to a file. The clip functions fill a MovieClip, encodeTheora checks its size,
 * and Encoder then sends the headers, the frames and the remaining pages through libtheora and
 * libogg in that order. Finished pages collect in one byte vector. Failure travels up as an empty
 * vector, which writeTheoraFile turns into false before it touches the disk.
 */
#include "kvmovie/MovieWriter.h"

#include <ogg/ogg.h>
#include <theora/theoraenc.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace kv {

namespace {

// Each chroma plane has a quarter of the luma samples, being halved both ways: 32 by 16 gives 512
// luma bytes and 128 for each chroma plane.
YuvFrame flatFrame(int32_t width, int32_t height, YuvColour colour)
{
    const auto luma = static_cast<size_t>(width) * static_cast<size_t>(height);
    const size_t chroma = luma / 4;
    return {std::vector<uint8_t>(luma, colour.y), std::vector<uint8_t>(chroma, colour.u),
            std::vector<uint8_t>(chroma, colour.v)};
}

// The page only points into memory owned by the ogg stream, so its bytes are copied out before the
// next call on that stream.
void appendPage(std::vector<uint8_t>& out, const ogg_page& page)
{
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

// Owns the encoder and the stream for one clip.
class Encoder {
public:
    // Keeps a reference to the clip, which must outlive the encoder.
    explicit Encoder(const MovieClip& clip) : clip_(clip)
    {
        // Sets defaults first; the fields below then override them.
        th_info_init(&info_);
        info_.frame_width = static_cast<ogg_uint32_t>(clip.width);
        info_.frame_height = static_cast<ogg_uint32_t>(clip.height);
        // The visible picture fills the whole coded frame, which works without cropping because
        // encodeTheora lets through only multiples of 16.
        info_.pic_width = info_.frame_width;
        info_.pic_height = info_.frame_height;
        info_.fps_numerator = static_cast<ogg_uint32_t>(clip.fpsNumerator);
        info_.fps_denominator = static_cast<ogg_uint32_t>(clip.fpsDenominator);
        info_.colorspace = TH_CS_UNSPECIFIED;
        info_.pixel_fmt = TH_PF_420;
        info_.quality = 63;
        // Six bits of the granule position count the frames since the last keyframe, so keyframes
        // can be at most 64 frames apart.
        info_.keyframe_granule_shift = 6;
        // Gives null when the settings are refused; run and the destructor both test for it.
        context_ = th_encode_alloc(&info_);
        th_comment_init(&comment_);
        ogg_stream_init(&stream_, 0x4b56);
    }
    ~Encoder()
    {
        if (context_)
            th_encode_free(context_);
        th_comment_clear(&comment_);
        th_info_clear(&info_);
        ogg_stream_clear(&stream_);
    }
    // A copy would free the same encoder context and stream buffers twice.
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;

    // Meant for one call per Encoder, since the final frame ends the stream. Any failing step
    // drops the pages gathered so far and returns an empty vector.
    std::vector<uint8_t> run()
    {
        std::vector<uint8_t> out;
        if (!context_ || clip_.frames.empty())
            return {};
        ogg_packet packet;
        ogg_page page;
        // The first header alone on the first page, as players expect.
        if (th_encode_flushheader(context_, &comment_, &packet) <= 0)
            return {};
        ogg_stream_packetin(&stream_, &packet);
        // Flushing forces a page out although one small packet would not fill it.
        if (ogg_stream_flush(&stream_, &page) == 0)
            return {};
        appendPage(out, page);
        int result = 0;
        // Positive means another header packet is ready, zero that all are out, negative an error.
        while ((result = th_encode_flushheader(context_, &comment_, &packet)) > 0)
            ogg_stream_packetin(&stream_, &packet);
        if (result < 0)
            return {};
        // Empties the stream so that the first frame starts on a fresh page, as the Theora mapping
        // in Ogg requires.
        while (ogg_stream_flush(&stream_, &page) != 0)
            appendPage(out, page);
        for (size_t i = 0; i < clip_.frames.size(); ++i) {
            if (!encode(clip_.frames[i], i + 1 == clip_.frames.size(), out))
                return {};
        }
        // encode takes out only pages that are full enough, so the tail of the clip is still
        // waiting here.
        while (ogg_stream_flush(&stream_, &page) != 0)
            appendPage(out, page);
        return out;
    }

private:
    // Feeds one frame in and drains the packets it yields. The frame's vectors must hold width *
    // height luma bytes and a quarter of that for each chroma plane, because the planes pass bare
    // pointers with the stride equal to the width.
    bool encode(const YuvFrame& frame, bool last, std::vector<uint8_t>& out)
    {
        th_ycbcr_buffer planes;
        const int w = clip_.width;
        const int h = clip_.height;
        planes[0] = {w, h, w, const_cast<unsigned char*>(frame.y.data())};
        planes[1] = {w / 2, h / 2, w / 2, const_cast<unsigned char*>(frame.u.data())};
        planes[2] = {w / 2, h / 2, w / 2, const_cast<unsigned char*>(frame.v.data())};
        if (th_encode_ycbcr_in(context_, planes) != 0)
            return false;
        ogg_packet packet;
        int result = 0;
        while ((result = th_encode_packetout(context_, last ? 1 : 0, &packet)) > 0) {
            ogg_stream_packetin(&stream_, &packet);
            ogg_page page;
            while (ogg_stream_pageout(&stream_, &page) != 0)
                appendPage(out, page);
        }
        // The loop also ends on a negative result, which is an error.
        return result == 0;
    }

    const MovieClip& clip_;
    th_info info_;
    th_comment comment_;
    th_enc_ctx* context_ = nullptr;
    ogg_stream_state stream_;
};

} // namespace

const std::vector<YuvColour>& fixtureColours()
{
    static const std::vector<YuvColour> colours = {
        {16, 128, 128}, {235, 128, 128}, {81, 90, 240}, {145, 54, 34}, {41, 240, 110}};
    return colours;
}

MovieClip flatClip(int32_t width, int32_t height, const std::vector<YuvColour>& colours, int32_t count)
{
    MovieClip clip;
    clip.width = width;
    clip.height = height;
    // Testing for empty colours here also keeps the modulo from dividing by zero. With five
    // colours, frame 7 takes colour 2.
    for (int32_t i = 0; i < count && !colours.empty(); ++i)
        clip.frames.push_back(flatFrame(width, height, colours[static_cast<size_t>(i) % colours.size()]));
    return clip;
}

MovieClip lighthouseClip(int32_t width, int32_t height, int32_t count)
{
    MovieClip clip;
    clip.width = width;
    clip.height = height;
    clip.fpsNumerator = 15;
    const double pi = std::acos(-1.0);
    for (int32_t i = 0; i < count; ++i) {
        YuvFrame frame = flatFrame(width, height, {40, 150, 110});
        // One full turn is spread over the clip: with 60 frames, frame 15 stands at a quarter
        // turn. Frame 60 would equal frame 0, so the clip loops without a jump.
        const double beam = 2.0 * pi * i / count;
        for (int32_t row = 0; row < height; ++row) {
            for (int32_t column = 0; column < width; ++column) {
                const double x = (column - width / 2.0) / width;
                // Rows count downwards, so the subtraction makes y point up. The beam turns about
                // a point at mid-width, 30% below the top edge.
                const double y = (height * 0.3 - row) / height;
                const double angle = std::atan2(y, x);
                // The remainder wraps the difference into -pi to pi, so a pixel just past the zero
                // angle still counts as near a beam just short of a full turn.
                const double off = std::fabs(std::remainder(angle - beam, 2.0 * pi));
                // Brightness falls linearly to nothing at 0.25 radians off the beam. At 0.125 the
                // light is 0.5 and luma is 40 + 95 = 135; the peak of 230 fits a byte. The 40
                // matches the background luma above.
                const double light = off < 0.25 ? (0.25 - off) / 0.25 : 0.0;
                frame.y[static_cast<size_t>(row * width + column)] = static_cast<uint8_t>(40 + 190 * light);
            }
        }
        clip.frames.push_back(std::move(frame));
    }
    return clip;
}

std::vector<uint8_t> encodeTheora(const MovieClip& clip)
{
    if (clip.width <= 0 || clip.height <= 0 || clip.width % 16 != 0 || clip.height % 16 != 0)
        return {};
    Encoder encoder(clip);
    return encoder.run();
}

bool writeTheoraFile(const MovieClip& clip, const std::string& path)
{
    const std::vector<uint8_t> bytes = encodeTheora(clip);
    if (bytes.empty())
        return false;
    const std::filesystem::path target(path);
    // A folder that cannot be made is not reported here; the file then fails to open and the final
    // stream test returns false.
    std::error_code error;
    if (target.has_parent_path())
        std::filesystem::create_directories(target.parent_path(), error);
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

} // namespace kv
