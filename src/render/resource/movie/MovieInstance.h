// One movie playing into a texture: it allocates its movie on demand (the
// movie's resource entry, then the movie's own stream and headers), decodes
// a frame whenever the movie's clock reaches it and writes it into level 0
// of its texture handler's texture. A movie whose name holds "_loop" starts
// again at its end; any other stops there, keeping its last frame. Its
// companion sound starts and stops with it.
#pragma once

#include "core/resource/ResourceOwner.h"

#include <cstdint>
#include <string>

namespace kv {

class CurrentTime;
class DXTextureHandler;
class MovieDataManager;
class MovieTheoraData;
class ResourceEntry;

inline constexpr uint32_t MOVIE_REGISTERED = 0x1;
inline constexpr uint32_t MOVIE_FIRST_FRAME = 0x2;
inline constexpr uint32_t MOVIE_ALLOCATED = 0x4;
inline constexpr uint32_t MOVIE_PLAYING = 0x8;
inline constexpr uint32_t MOVIE_LOOP = 0x10;
inline constexpr uint32_t MOVIE_REWIND_PENDING = 0x100000;

class MovieInstance final : public ResourceOwner {
public:
    static constexpr size_t MAX_NAME = 127;

    MovieInstance(MovieDataManager& manager, DXTextureHandler& handler, ResourceEntry& entry,
                  const std::string& name);
    // One still registered in its entry is reported and taken out of it.
    ~MovieInstance() override;
    MovieInstance(const MovieInstance&) = delete;
    MovieInstance& operator=(const MovieInstance&) = delete;

    const char* resourceOwnerName() const override { return name_.c_str(); }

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
    ResourceEntry& entry() const { return entry_; }
    uint32_t flags() const { return flags_; }
    bool hasFlag(uint32_t flag) const { return (flags_ & flag) != 0; }
    void setFlags(uint32_t flags) { flags_ |= flags; }
    void clearFlags(uint32_t flags) { flags_ &= ~flags; }
    int32_t frameNumber() const { return frameNumber_; }
    uint64_t companion() const { return companion_; }
    // The movie's data while allocated, else none.
    const MovieTheoraData* data() const { return data_; }

private:
    bool update(const CurrentTime& time);
    bool showNextFrame();
    void checkEnd();
    void dropCompanion();
    void createTexture();

    MovieDataManager& manager_;
    DXTextureHandler& handler_;
    ResourceEntry& entry_;
    std::string name_;
    int32_t frameNumber_ = 1;
    uint64_t companion_ = 0;
    uint32_t flags_ = MOVIE_FIRST_FRAME;
    MovieTheoraData* data_ = nullptr;
};

} // namespace kv
