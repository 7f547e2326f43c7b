/*
 * Turns an Ogg stream into BGRA frames with libogg and libtheora. readHeaders finds the first
 * Theora stream, reads its three headers and starts the decoder; after that decodeNextFrame takes
 * one packet per call, outputFrame converts and copies the picture, and frameNotDue paces the
 * calls. Data flows from blocks to pages to packets, and each loop empties the later stage before
 * it reads more. rewind starts over without parsing the headers again, and close releases
 * everything for another readHeaders.
 */
#include "render/resource/movie/TheoraDecoder.h"

#include "core/log/Logger.h"
#include "core/stream/DataStream.h"

#include <ogg/ogg.h>
#include <theora/theora.h>

#include <algorithm>
#include <cstring>

namespace kv {

// The library structures own memory that C++ does not free, so each flag records that its
// structure was set up and must be cleared. A readHeaders that fails halfway thus leaves a state
// clearStructures can release.
struct TheoraDecoder::State {
    ogg_sync_state sync{};
    ogg_stream_state stream{};
    theora_info info{};
    theora_comment comment{};
    theora_state decoder{};
    bool syncReady = false;
    bool streamReady = false;
    bool headerReady = false;
    bool decoderReady = false;
    // Whether the decoder holds a picture: until it has taken a frame its
    // output buffer is not set up, and reading it reads wild memory.
    bool pictureReady = false;
};

namespace {

const char* colourSpaceText(int32_t space)
{
    switch (space) {
    case OC_CS_UNSPECIFIED:
        return "Theora: The colorspace is unknown or unspecified.";
    case OC_CS_ITU_REC_470M:
        return "Theora: Encoder specified ITU Rec 470M (NTSC) color.";
    case OC_CS_ITU_REC_470BG:
        return "Theora: Encoder specified ITU Rec 470BG (PAL) color.";
    case OC_CS_NSPACES:
        return "Theora: This marks the end of the defined colorspace.";
    default:
        return "Theora: encoder specified unknown colorspace.";
    }
}

void logHeaderError(int32_t code)
{
    switch (code) {
    case OC_NEWPACKET:
        logger().error("OC_NEWPACKET The stream being decoded has an incompatible (future) version and contains an "
                       "unknown signature.");
        break;
    case OC_VERSION:
        logger().error("OC_VERSION The packet data of op is an initial header with a version which is incompatible "
                       "with this version of libtheora.");
        break;
    case OC_BADHEADER:
        logger().error("OC_BADHEADER op is NULL; OR the first byte of op->packet has the signature of an initial "
                       "packet, but op->b_o_s is not set; OR the packet is not one of the three header packets; OR "
                       "the headers came out of order; OR the header packet was corrupt or invalid.");
        break;
    default:
        logger().error("error during theora_decode_header (corrupt stream)");
        break;
    }
}

} // namespace

TheoraDecoder::TheoraDecoder() : state_(std::make_unique<State>()) {}

TheoraDecoder::~TheoraDecoder()
{
    close();
}

bool TheoraDecoder::isOpen() const
{
    return state_->decoderReady;
}

// Returns the bytes handed to the sync layer. A missing stream, a missing buffer and a read error
// all give 0, which the callers take as the end of the file.
int32_t TheoraDecoder::readBlock()
{
    char* buffer = ogg_sync_buffer(&state_->sync, BLOCK_SIZE);
    int32_t read = buffer && stream_ ? stream_->read(buffer, BLOCK_SIZE) : 0;
    if (read < 0)
        read = 0;
    ogg_sync_wrote(&state_->sync, read);
    return read;
}

// Has to clear before State is overwritten, or the library memory would leak. The decoder goes
// before the info it was initialised from. paused_ is not reset, so a decoder paused before
// closing stays paused until it is resumed or rewound.
void TheoraDecoder::clearStructures()
{
    State& s = *state_;
    if (s.decoderReady)
        theora_clear(&s.decoder);
    if (s.headerReady) {
        theora_comment_clear(&s.comment);
        theora_info_clear(&s.info);
    }
    if (s.streamReady)
        ogg_stream_clear(&s.stream);
    if (s.syncReady)
        ogg_sync_clear(&s.sync);
    *state_ = State{};
    clock_ = 0.0;
    decodedFrames_ = 0;
    endOfStream_ = false;
    width_ = 0;
    height_ = 0;
    frame_.clear();
    frame_.shrink_to_fit();
}

// Counts header packets up to 3. True with fewer than 3 means the stream needs another page, which
// readHeaders then feeds before calling again; false means a gap or a bad header.
bool TheoraDecoder::takeHeaderPackets(int32_t& headers)
{
    State& s = *state_;
    ogg_packet packet;
    while (headers < 3) {
        const int result = ogg_stream_packetout(&s.stream, &packet);
        if (result == 0)
            return true;
        if (result < 0)
            return logger().error("error during ogg_stream_packetout");
        const int decoded = theora_decode_header(&s.info, &s.comment, &packet);
        if (decoded != 0) {
            logHeaderError(decoded);
            logHeaderInfo();
            return false;
        }
        ++headers;
    }
    return true;
}

bool TheoraDecoder::readHeaders(DataStream& stream, size_t maxSide)
{
    stream_ = &stream;
    // Remembered before the first read, as this is where rewind returns to.
    dataStart_ = stream.tell();
    logger().info("Clear all structure ogg/theora.");
    clearStructures();
    State& s = *state_;
    ogg_sync_init(&s.sync);
    s.syncReady = true;
    theora_comment_init(&s.comment);
    theora_info_init(&s.info);
    s.headerReady = true;

    ogg_page page;
    int32_t headers = 0;
    // The pages that begin streams come first; the first Theora one is ours.
    bool streamsBegun = false;
    while (!streamsBegun) {
        if (readBlock() == 0)
            return logger().error("eof searched, terminate...");
        while (ogg_sync_pageout(&s.sync, &page) > 0) {
            if (!ogg_page_bos(&page)) {
                // This page may belong to another stream of the file; ogg_stream_pagein refuses a
                // foreign serial number, so the result can be ignored.
                if (s.streamReady)
                    (void)ogg_stream_pagein(&s.stream, &page);
                streamsBegun = true;
                break;
            }
            ogg_stream_state test;
            if (ogg_stream_init(&test, ogg_page_serialno(&page)) != 0)
                return logger().error("During ogg_stream_init");
            ogg_packet packet;
            if (ogg_stream_pagein(&test, &page) != 0) {
                ogg_stream_clear(&test);
                return logger().error("During ogg_stream_pagein");
            }
            if (ogg_stream_packetout(&test, &packet) == -1) {
                ogg_stream_clear(&test);
                return logger().error("During ogg_stream_packetout");
            }
            // Each beginning page is tried in a stream of its own. In a file with Theora and
            // Vorbis, the Vorbis packet fails the header test and its stream is cleared. Once a
            // stream is chosen, the first condition keeps later ones from writing into its info.
            if (!s.streamReady && theora_decode_header(&s.info, &s.comment, &packet) >= 0) {
                // The copy takes over the buffers of test, which therefore must not be cleared on
                // this path.
                s.stream = test;
                s.streamReady = true;
                headers = 1;
            } else {
                ogg_stream_clear(&test);
            }
        }
    }
    if (!s.streamReady)
        return logger().error("eof searched, terminate...");

    while (headers < 3) {
        if (!takeHeaderPackets(headers))
            return false;
        if (headers >= 3)
            break;
        if (ogg_sync_pageout(&s.sync, &page) > 0)
            (void)ogg_stream_pagein(&s.stream, &page);
        else if (readBlock() == 0)
            return logger().error("eof searched. terminate...");
    }

    // These are the coded sizes, which Theora keeps at multiples of 16: a 1920 x 1080 picture is
    // coded as 1920 x 1088, and it is 1088 that counts against the limit and sizes the frame.
    const size_t width = s.info.width;
    const size_t height = s.info.height;
    if (width == 0 || height == 0)
        return logger().error("Theora: the frame size [%zu x %zu] is empty", width, height);
    if (width > maxSide || height > maxSide) {
        return logger().error("Theora: frames of [%zu x %zu] are larger than the largest texture the device takes "
                              "[%zu x %zu]",
                              width, height, maxSide, maxSide);
    }
    if (theora_decode_init(&s.decoder, &s.info) != 0)
        return logger().error("Theora: can't start the decoder");
    s.decoderReady = true;
    width_ = width;
    height_ = height;
    fpsNumerator_ = static_cast<int32_t>(s.info.fps_numerator);
    fpsDenominator_ = static_cast<int32_t>(s.info.fps_denominator);
    // Four bytes per pixel with no row padding, so 640 x 480 takes 1228800 bytes. It starts
    // zeroed, and that is what is shown until a picture is decoded.
    frame_.assign(width_ * height_ * 4, 0);
    logHeaderInfo();
    logger().systemInfo("Theora: Rate = [%d] Div\t= [%d] Size [%i x %i]", fpsNumerator_, fpsDenominator_,
                        static_cast<int>(width_), static_cast<int>(height_));
    return true;
}

// Also called after a header failed to decode, when the vendor and comments may not have been
// filled in, hence the null checks.
void TheoraDecoder::logHeaderInfo() const
{
    const State& s = *state_;
    logger().systemInfo("Theora: Encoded by %s", s.comment.vendor ? s.comment.vendor : "");
    for (int i = 0; i < s.comment.comments; ++i) {
        if (s.comment.user_comments && s.comment.user_comments[i])
            logger().systemInfo("Theora: User comments <%s>", s.comment.user_comments[i]);
    }
    logger().systemInfo("%s", colourSpaceText(static_cast<int32_t>(s.info.colorspace)));
}

// Decodes at most one frame. The end is noticed by the call that finds no packet, not by the one
// that takes the last: with 3 frames, the fourth call sets endOfStream_ and leaves decodedFrames_
// at 3.
void TheoraDecoder::decodeNextFrame()
{
    State& s = *state_;
    if (paused_ || !s.decoderReady)
        return;
    ogg_packet packet;
    while (true) {
        const int result = ogg_stream_packetout(&s.stream, &packet);
        if (result > 0) {
            // After a rewind the file's header packets come again: they are
            // no frames.
            if (theora_packet_isheader(&packet))
                continue;
            break;
        }
        // Pages already read come first: a small file is read whole with
        // the headers.
        ogg_page page;
        if (ogg_sync_pageout(&s.sync, &page) > 0) {
            (void)ogg_stream_pagein(&s.stream, &page);
            continue;
        }
        if (readBlock() == 0) {
            endOfStream_ = true;
            return;
        }
    }
    if (theora_decode_packetin(&s.decoder, &packet) != 0)
        logger().error("Theora: can't decode frame %lld", static_cast<long long>(decodedFrames_ + 1));
    else
        s.pictureReady = true;
    // A packet that fails to decode counts as well, so the number follows the position in the
    // stream.
    ++decodedFrames_;
}

// Refreshes frame_ when there is a picture, then copies it even if nothing new was decoded, so the
// destination gets the last picture again.
void TheoraDecoder::outputFrame(uint8_t* destination, size_t pitch, size_t rows)
{
    State& s = *state_;
    if (!s.decoderReady)
        return;
    yuv_buffer yuv;
    std::memset(&yuv, 0, sizeof(yuv));
    if (!s.pictureReady) {
        // Nothing decoded yet: the frame buffer keeps what it holds.
    } else if (theora_decode_YUVout(&s.decoder, &yuv) != 0) {
        // The frame buffer keeps the last picture.
        logger().error("During theora_decode_YUVout...");
    } else {
        const YuvPlanes planes{yuv.y,
                               yuv.u,
                               yuv.v,
                               yuv.y_stride,
                               yuv.uv_stride,
                               static_cast<size_t>(std::max(yuv.y_width, 0)),
                               static_cast<size_t>(std::max(yuv.y_height, 0)),
                               static_cast<size_t>(std::max(yuv.uv_width, 0)),
                               static_cast<size_t>(std::max(yuv.uv_height, 0))};
        yuvToBgra(planes, frame_.data(), width_, height_);
    }
    if (!destination)
        return;
    // Source rows are tightly packed while destination rows are pitch bytes apart. A 640 pixel
    // wide frame copies 2560 bytes per row; with a pitch of 4096 the other 1536 stay untouched,
    // and a smaller pitch cuts the row.
    const size_t rowBytes = std::min(pitch, width_ * 4);
    for (size_t r = 0; r < std::min(rows, height_); ++r)
        std::memcpy(destination + r * pitch, frame_.data() + r * width_ * 4, rowBytes);
}

// Advances the clock on every call, so it must run once per frame step. With a due time of 0.40, a
// clock of 0.38 plus a delta of 0.016 gives 0.396 and waits; the next step reaches 0.412 and
// shows. Without a decoder the due time of -1.0 lies below any clock from 0 up, so nothing waits.
bool TheoraDecoder::frameNotDue(double worldDelta)
{
    State& s = *state_;
    const double due = s.decoderReady ? theora_granule_time(&s.decoder, s.decoder.granulepos) : -1.0;
    clock_ += worldDelta;
    return clock_ < due;
}

// Goes back to the start of the data but keeps info and frame_, so the last picture stays on show
// until the first new one is decoded.
void TheoraDecoder::rewind()
{
    State& s = *state_;
    if (stream_)
        (void)stream_->setPosition(dataStart_);
    clock_ = 0.0;
    decodedFrames_ = 0;
    endOfStream_ = false;
    paused_ = false;
    if (!s.decoderReady)
        return;
    // The pages already taken would otherwise come before the first frame,
    // and the decoder would count on from the last one.
    ogg_sync_reset(&s.sync);
    // This reset keeps the serial number, so the pages read again still match the stream.
    ogg_stream_reset(&s.stream);
    theora_clear(&s.decoder);
    s.pictureReady = false;
    // If the decoder cannot start again, isOpen turns false and later decode calls return without
    // doing anything.
    s.decoderReady = theora_decode_init(&s.decoder, &s.info) == 0;
}

void TheoraDecoder::close()
{
    clearStructures();
    stream_ = nullptr;
}

} // namespace kv
