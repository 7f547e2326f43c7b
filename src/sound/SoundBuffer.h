// The device buffer of one playback instance. When the whole decoded sound
// fits in its channel's buffer length it is static: filled once, then only
// played (and shared by duplication). Otherwise it is a ring the sound thread
// keeps filled a little ahead of the play cursor.
//
// Three byte counters (decoded, written, played) run modulo the buffer length
// and decide how much may be written, where, and when a sound is over: the
// decoded counter marks where the real sound ends, the silence after it moves
// only the written counter. Lengths and write regions are whole blocks.
#pragma once

#include "platform/audio/AudioBuffer.h"

#include <cstdint>
#include <memory>

namespace kv {

class SoundSource;
struct SoundContext;

// Bytes counted modulo `size`: position in 0..size - 1, base + position the
// running total.
struct SoundByteCounter {
    uint32_t position = 0;
    uint64_t base = 0;
    uint32_t size = 0;

    void advance(uint32_t bytes);
    uint64_t total() const { return base + position; }
    void rewind()
    {
        position = 0;
        base = 0;
    }
};

inline constexpr uint32_t SOUND_BUFFER_PLAYING = 0x1;
inline constexpr uint32_t SOUND_BUFFER_LOOP = 0x4;
inline constexpr uint32_t SOUND_BUFFER_3D = 0x8;
inline constexpr uint32_t SOUND_BUFFER_STREAMING = 0x10;
inline constexpr uint32_t SOUND_BUFFER_BROKEN = 0x20;
inline constexpr uint32_t SOUND_BUFFER_RELEASED = 0x80;

class SoundBuffer {
public:
    // No margin is left smaller than this between written data and the play cursor.
    static constexpr uint32_t WRITE_MARGIN = 32;

    SoundBuffer(SoundContext& context, SoundSource& source, bool want3D);
    ~SoundBuffer();
    SoundBuffer(const SoundBuffer&) = delete;
    SoundBuffer& operator=(const SoundBuffer&) = delete;

    [[nodiscard]] bool buildDescription(platform::BufferDescription& description);
    [[nodiscard]] bool allocate();
    [[nodiscard]] bool deallocate();
    // Takes over a static buffer's samples, state and counters, silent.
    [[nodiscard]] bool duplicate(const SoundBuffer& original);
    [[nodiscard]] bool reset();
    [[nodiscard]] bool play(bool loop);
    [[nodiscard]] bool stop();
    [[nodiscard]] bool setVolume(int32_t hundredthsOfDecibel);
    [[nodiscard]] bool set3D(const platform::Buffer3DParameters& parameters, bool immediate);
    [[nodiscard]] bool queryStatus();
    [[nodiscard]] bool restore(bool refill);
    [[nodiscard]] bool computeWriteRegion();
    [[nodiscard]] bool write(uint32_t offset, const uint8_t* bytes, uint32_t length);
    [[nodiscard]] bool fill();
    // The sound thread's check of a playing buffer: rebuilds a broken one and
    // stops one whose sound is over.
    [[nodiscard]] bool check();

    bool allocated() const { return buffer_ != nullptr; }
    bool isStatic() const { return !(flags_ & SOUND_BUFFER_STREAMING); }
    bool isPlaying() const { return flags_ & SOUND_BUFFER_PLAYING; }
    bool is3D() const { return flags_ & SOUND_BUFFER_3D; }
    bool loopRequested() const { return flags_ & SOUND_BUFFER_LOOP; }
    bool isReleased() const { return flags_ & SOUND_BUFFER_RELEASED; }
    bool isBroken() const { return flags_ & SOUND_BUFFER_BROKEN; }
    uint32_t flags() const { return flags_; }
    uint32_t length() const { return length_; }
    uint32_t status() const { return status_; }

    void markBroken() { flags_ |= SOUND_BUFFER_BROKEN; }
    void markReleased(double gameTime);
    void clearReleased() { flags_ &= ~SOUND_BUFFER_RELEASED; }
    double releaseTime() const { return releaseTime_; }

    double streamTime() const { return streamTime_; }
    void setStreamTime(double seconds) { streamTime_ = seconds; }
    void advanceWritten(uint32_t bytes) { written_.advance(bytes); }
    void advanceDecoded(uint32_t bytes) { decoded_.advance(bytes); }
    const SoundByteCounter& decoded() const { return decoded_; }
    const SoundByteCounter& written() const { return written_; }
    const SoundByteCounter& played() const { return played_; }
    uint32_t regionOffset() const { return regionOffset_; }
    uint32_t regionLength() const { return regionLength_; }

    // The device buffer, for tests and the mixer's measurements.
    platform::AudioBuffer* deviceBuffer() const { return buffer_.get(); }

private:
    uint32_t blockAlign() const;

    SoundContext& context_;
    SoundSource& source_;
    std::unique_ptr<platform::AudioBuffer> buffer_;
    uint32_t status_ = 0;
    double streamTime_ = 0.0;
    SoundByteCounter decoded_;
    SoundByteCounter written_;
    SoundByteCounter played_;
    uint32_t regionOffset_ = 0;
    uint32_t regionLength_ = 0;
    uint32_t playCursor_ = 0;
    uint32_t writeCursor_ = 0;
    uint32_t flags_ = 0;
    uint32_t length_ = 0;
    double releaseTime_ = 0.0;
    // A static buffer holds the whole sound once filled; it is never decoded
    // into again, so duplicates sharing its samples are never overwritten.
    bool complete_ = false;
};

} // namespace kv
