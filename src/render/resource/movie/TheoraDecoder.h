// An Ogg Theora movie read from a stream in 8,192-byte blocks: its headers
// (the first Theora stream of the file), then one frame at a time, converted
// from Y'CbCr 4:2:0 to 32-bit B, G, R, A pixels. A frame is due when the
// movie's clock, advanced by the world clock of the engine's frames, reaches
// the frame's time, so at most one frame is decoded per engine frame and a
// slow engine slows the movie down. Rewinding starts again from the file's
// first frame.
#pragma once

#include "platform/PortingChoices.h"
#include "render/resource/movie/YuvToBgra.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace kv {

class DataStream;

class TheoraDecoder {
public:
    static constexpr int32_t BLOCK_SIZE = 8192;

    TheoraDecoder();
    ~TheoraDecoder();
    TheoraDecoder(const TheoraDecoder&) = delete;
    TheoraDecoder& operator=(const TheoraDecoder&) = delete;

    // Parses the headers from the stream's position (the stream must outlive
    // the decoder's use of it) and starts the decoder; false, logged, for a
    // file without a Theora stream, a broken header, an empty frame or one
    // larger than `maxSide` (the largest texture the device takes) on a side,
    // refused before anything is allocated for it.
    [[nodiscard]] bool readHeaders(DataStream& stream, size_t maxSide = platform::MOVIE_MAX_FRAME_SIDE);
    // Decodes the next frame unless paused; sets the end of stream when the
    // file has no more.
    void decodeNextFrame();
    // Converts the decoded picture and copies it to `destination`, `rows`
    // rows `pitch` bytes apart (at most the frame's width x 4 bytes each).
    void outputFrame(uint8_t* destination, size_t pitch, size_t rows);
    // Advances the movie's clock by `worldDelta`; true while the next frame
    // is not due yet.
    bool frameNotDue(double worldDelta);
    // Back to the first frame of the file.
    void rewind();
    // Lets the decoder and the stream go.
    void close();

    bool isOpen() const;
    size_t width() const { return width_; }
    size_t height() const { return height_; }
    int32_t fpsNumerator() const { return fpsNumerator_; }
    int32_t fpsDenominator() const { return fpsDenominator_; }
    int64_t decodedFrames() const { return decodedFrames_; }
    bool endOfStream() const { return endOfStream_; }
    bool paused() const { return paused_; }
    void setPaused(bool paused) { paused_ = paused; }
    double clock() const { return clock_; }
    const std::vector<uint8_t>& frameBuffer() const { return frame_; }

private:
    struct State;

    // Reads one block into the sync state; the bytes read.
    int32_t readBlock();
    void clearStructures();
    bool takeHeaderPackets(int32_t& headers);
    void logHeaderInfo() const;

    std::unique_ptr<State> state_;
    DataStream* stream_ = nullptr;
    int32_t dataStart_ = 0;
    bool paused_ = false;
    bool endOfStream_ = false;
    double clock_ = 0.0;
    size_t width_ = 0;
    size_t height_ = 0;
    int32_t fpsNumerator_ = 0;
    int32_t fpsDenominator_ = 0;
    int64_t decodedFrames_ = 0;
    std::vector<uint8_t> frame_;
};

} // namespace kv
