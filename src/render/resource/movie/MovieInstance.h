// One movie playing into a texture: it opens its ".ogv" on demand, decodes a
// frame whenever the movie's clock reaches it and writes it into level 0 of
// its texture handler's texture. A movie whose name holds "_loop" starts
// again at its end; any other stops there, keeping its last frame. Its
// companion sound starts and stops with it.
#pragma once

#include "core/package/ResourceDB.h"
#include "core/stream/MemoryStream.h"
#include "render/resource/movie/TheoraDecoder.h"

#include <cstdint>
#include <string>

namespace kv {

class CurrentTime;
class DXTextureHandler;
class MoviePlayer;

inline constexpr uint32_t MOVIE_REGISTERED = 0x1;
inline constexpr uint32_t MOVIE_FIRST_FRAME = 0x2;
inline constexpr uint32_t MOVIE_ALLOCATED = 0x4;
inline constexpr uint32_t MOVIE_PLAYING = 0x8;
inline constexpr uint32_t MOVIE_LOOP = 0x10;
inline constexpr uint32_t MOVIE_REWIND_PENDING = 0x100000;

class MovieInstance {
public:
    static constexpr size_t MAX_NAME = 127;

    MovieInstance(MoviePlayer& player, DXTextureHandler& handler, const std::string& name);
    ~MovieInstance();
    MovieInstance(const MovieInstance&) = delete;
    MovieInstance& operator=(const MovieInstance&) = delete;

    // The frame's step: starts the movie when needed, has the handler make
    // its texture, then shows the next frame when it is due. False when the
    // movie cannot be allocated (it is stopped, so it is not tried again).
    bool play(const CurrentTime& time);
    [[nodiscard]] bool start();
    void stop();
    [[nodiscard]] bool allocate();
    // The largest frame side the movie's texture can take on this device.
    size_t largestFrameSide() const;
    [[nodiscard]] bool deallocate();
    // Lets the companion fade out and delete itself, and forgets it.
    void releaseCompanion();

    const std::string& name() const { return name_; }
    DXTextureHandler& handler() const { return handler_; }
    uint32_t flags() const { return flags_; }
    bool hasFlag(uint32_t flag) const { return (flags_ & flag) != 0; }
    void setFlags(uint32_t flags) { flags_ |= flags; }
    void clearFlags(uint32_t flags) { flags_ &= ~flags; }
    int32_t frameNumber() const { return frameNumber_; }
    uint64_t companion() const { return companion_; }
    const TheoraDecoder& decoder() const { return decoder_; }

private:
    bool update(const CurrentTime& time);
    bool showNextFrame();
    void checkEnd();
    void closeFile();

    MoviePlayer& player_;
    DXTextureHandler& handler_;
    std::string name_;
    int32_t frameNumber_ = 1;
    uint64_t companion_ = 0;
    uint32_t flags_ = MOVIE_FIRST_FRAME;
    TheoraDecoder decoder_;
    ResourceView view_;
    MemoryStream file_;
};

} // namespace kv
