// Sounds made by code for test fixtures and sample data, and writing them as
// Ogg Vorbis through libvorbisenc: tones, chords, clicks and soft noise, as
// interleaved signed 16-bit PCM.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

struct PcmSound {
    int32_t rate = 44'100;
    int32_t channels = 2;
    std::vector<int16_t> samples; // interleaved
    int64_t frames() const { return channels ? static_cast<int64_t>(samples.size()) / channels : 0; }
};

// A sine of `frequency` Hz at `amplitude` (0..1 of full scale), the same on
// every channel.
PcmSound sineTone(int32_t rate, int32_t channels, double seconds, double frequency, double amplitude);
// A few notes one after the other, each a soft chord, for music.
PcmSound musicPhrase(int32_t rate, double seconds);
// Filtered noise that loops without a seam (it fades in and out together).
PcmSound ambientNoise(int32_t rate, double seconds, uint32_t seed);
// A short decaying click; `variant` 1..3 changes its pitch.
PcmSound clickSound(int32_t rate, int32_t variant);
// A mono voice-like warble.
PcmSound voiceWarble(int32_t rate, double seconds);

// The Ogg stream's serial number of the files the writer makes.
inline constexpr int VORBIS_STREAM_SERIAL = 0x6b76736e;

// Encodes the sound as Ogg Vorbis (quality -0.1..1); empty on failure. Links
// of a chained file need serial numbers of their own.
std::vector<uint8_t> encodeVorbis(const PcmSound& sound, float quality = 0.6f, int serial = VORBIS_STREAM_SERIAL);
// The same into a file, folders made as needed; false on failure.
[[nodiscard]] bool writeVorbisFile(const PcmSound& sound, const std::string& path, float quality = 0.6f);

} // namespace kv
