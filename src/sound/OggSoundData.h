// The decoder of one sound source: a read-only view of the source's ".ogg"
// file from the resource database, opened with vorbisfile through callbacks
// that never read outside the view, and decoded as signed 16-bit PCM into a
// buffer's write region, from that buffer's own stream time, so one decoder
// serves every playback instance of its source.
#pragma once

#include "core/package/ResourceDB.h"
#include "platform/audio/AudioTypes.h"

#include <vorbis/vorbisfile.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

class SoundBuffer;
struct SoundContext;

class OggSoundData {
public:
    OggSoundData(SoundContext& context, const std::string& resourceName, int32_t channel);
    ~OggSoundData();
    OggSoundData(const OggSoundData&) = delete;
    OggSoundData& operator=(const OggSoundData&) = delete;

    [[nodiscard]] bool open(bool monoRequired);
    [[nodiscard]] bool close();
    bool isOpen() const { return view_.open(); }
    // Decodes `length` bytes for `buffer` into its ring at `offset`.
    [[nodiscard]] bool decode(SoundBuffer& buffer, uint32_t offset, uint32_t length);
    // Closes and opens again with the same mono requirement.
    [[nodiscard]] bool relink();

    // A decoder opened while nothing was audible has no format yet: it is
    // computed here, at the first buffer made from it. False, logged, when the
    // stream cannot be played (a multichannel voice).
    [[nodiscard]] bool ensureFormat();

    double duration() const { return duration_; }
    int32_t pcmSize() const { return pcmSize_; }
    const platform::WaveFormat& format() const { return format_; }
    int32_t rateDivisor() const { return rateDivisor_; }

    // vorbisfile's result codes as text for messages.
    static const char* oggErrorText(int code);

private:
    [[nodiscard]] bool mapFile();
    void unmapFile();
    [[nodiscard]] bool openVorbis();
    [[nodiscard]] bool computeFormat();

    static size_t readCallback(void* destination, size_t size, size_t count, void* source);
    static int seekCallback(void* source, ogg_int64_t offset, int origin);
    static int closeCallback(void* source);
    static long tellCallback(void* source);

    SoundContext& context_;
    std::string resourceName_;
    int32_t channel_;
    ResourceView view_;
    int64_t readPosition_ = 0;
    std::vector<uint8_t> scratch_;
    OggVorbis_File vorbis_{};
    double duration_ = 0.0;
    int32_t pcmSize_ = 0;
    bool monoRequired_ = false;
    platform::WaveFormat format_;
    int32_t rateDivisor_ = 0;
};

} // namespace kv
