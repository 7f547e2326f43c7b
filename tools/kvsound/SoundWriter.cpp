/*
 * Computes short sounds from formulas and encodes them as Ogg Vorbis. Each generator gets a silent
 * buffer from emptySound, works out its wave in doubles and stores it through toSample, which
 * limits the range. encodeVorbis passes such a buffer through libvorbis in chunks and gathers the
 * Ogg pages in memory, and writeVorbisFile puts those bytes into a file. No state is kept between
 * calls and neither clock nor random device is read, so equal arguments give equal samples.
 */
#include "kvsound/SoundWriter.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <numbers>

namespace kv {

namespace {

// Clamps first, so a sum that is too loud flattens instead of wrapping to the opposite sign.
// Scaling by 32767 keeps both sides equal: 1.0 gives 32767, -1.0 gives -32767, and 0.5 gives 16384
// after rounding.
int16_t toSample(double value)
{
    return static_cast<int16_t>(std::lround(std::clamp(value, -1.0, 1.0) * 32767.0));
}

// Rounds to whole frames before multiplying by the channels, so the buffer never ends inside a
// frame: 0.12 s at 44,100 Hz is 5,292 frames. resize fills them with zeros. Less than half a
// frame's time gives an empty sound.
PcmSound emptySound(int32_t rate, int32_t channels, double seconds)
{
    PcmSound sound;
    sound.rate = rate;
    sound.channels = channels;
    sound.samples.resize(static_cast<size_t>(std::lround(seconds * rate)) * static_cast<size_t>(channels));
    return sound;
}

// Moves finished pages from the stream to `out`. Without `flush` only pages that libogg considers
// full come out; with it, what is left is forced into a page too. A page points into the stream's
// own memory, so its bytes are copied before the next call.
void appendPages(ogg_stream_state& stream, std::vector<uint8_t>& out, bool flush)
{
    ogg_page page;
    while (flush ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    }
}

} // namespace

PcmSound sineTone(int32_t rate, int32_t channels, double seconds, double frequency, double amplitude)
{
    PcmSound sound = emptySound(rate, channels, seconds);
    // The phase is computed from the frame index rather than summed up, so rounding errors do not
    // grow with the length.
    for (int64_t i = 0; i < sound.frames(); ++i) {
        const int16_t value =
            toSample(amplitude * std::sin(2.0 * std::numbers::pi * frequency * static_cast<double>(i) / rate));
        for (int32_t c = 0; c < channels; ++c)
            sound.samples[static_cast<size_t>(i * channels + c)] = value;
    }
    return sound;
}

PcmSound musicPhrase(int32_t rate, double seconds)
{
    PcmSound sound = emptySound(rate, 2, seconds);
    static constexpr double ROOTS[] = {220.0, 261.63, 196.0, 246.94};
    const double noteLength = 1.0;
    for (int64_t i = 0; i < sound.frames(); ++i) {
        const double t = static_cast<double>(i) / rate;
        // The four roots repeat, one a second: at t = 5.2 the index is 5 % 4 = 1, the 261.63 Hz
        // root.
        const auto note = static_cast<size_t>(t / noteLength) % std::size(ROOTS);
        const double inNote = std::fmod(t, noteLength);
        // Each note rises over its first 0.05 s, which avoids a click at the start, and decays to
        // about 0.22 by the end of its second.
        const double envelope = std::min(1.0, inNote * 20.0) * std::exp(-1.5 * inNote);
        const double root = ROOTS[note];
        // The channels share the root and differ in the second tone: for 220 Hz the left adds 275
        // Hz and the right 330 Hz.
        const double left = std::sin(2.0 * std::numbers::pi * root * t) +
                            0.6 * std::sin(2.0 * std::numbers::pi * root * 1.25 * t);
        const double right = std::sin(2.0 * std::numbers::pi * root * t) +
                             0.6 * std::sin(2.0 * std::numbers::pi * root * 1.5 * t);
        // The two sines reach 1.6 at most, so a quarter of them stays within 0.4 and is never
        // clamped.
        sound.samples[static_cast<size_t>(i * 2)] = toSample(0.25 * envelope * left);
        sound.samples[static_cast<size_t>(i * 2 + 1)] = toSample(0.25 * envelope * right);
    }
    return sound;
}

// Seed 0 gives the same noise as seed 1. Both channels draw in turn from one generator, so they
// differ from each other, and swapping the loops would change the output.
PcmSound ambientNoise(int32_t rate, double seconds, uint32_t seed)
{
    PcmSound sound = emptySound(rate, 2, seconds);
    uint32_t state = seed ? seed : 1;
    double low[2] = {0.0, 0.0};
    const int64_t frames = sound.frames();
    for (int64_t i = 0; i < frames; ++i) {
        // Both ends fade so the loop point is silent on each side.
        const double edge = std::min(1.0, std::min(static_cast<double>(i), static_cast<double>(frames - i)) /
                                              (0.05 * rate));
        for (int c = 0; c < 2; ++c) {
            // A linear congruential step that relies on unsigned arithmetic wrapping at 32 bits.
            state = state * 1'664'525u + 1'013'904'223u;
            // Drops the low 8 bits, the least random ones of such a generator, and maps the other
            // 24 to -1 up to just below 1: 0 gives -1 and 2^23 gives 0.
            const double white = static_cast<double>(state >> 8) / static_cast<double>(1u << 24) * 2.0 - 1.0;
            // A one-pole low-pass: each step goes 2% of the way to the new value, which at 44,100
            // Hz damps what lies above roughly 140 Hz. The doubling below makes up for some of the
            // lost level.
            low[c] += 0.02 * (white - low[c]);
            sound.samples[static_cast<size_t>(i * 2 + c)] = toSample(2.0 * edge * low[c]);
        }
    }
    return sound;
}

PcmSound clickSound(int32_t rate, int32_t variant)
{
    PcmSound sound = emptySound(rate, 1, 0.12);
    // Variants 1, 2 and 3 give 1,200, 1,500 and 1,800 Hz. The decay has fallen to exp(-4.8), under
    // 1%, when the 0.12 s are over, so the cut at the end is hardly heard.
    const double frequency = 900.0 + 300.0 * variant;
    for (int64_t i = 0; i < sound.frames(); ++i) {
        const double t = static_cast<double>(i) / rate;
        sound.samples[static_cast<size_t>(i)] =
            toSample(0.7 * std::exp(-40.0 * t) * std::sin(2.0 * std::numbers::pi * frequency * t));
    }
    return sound;
}

PcmSound voiceWarble(int32_t rate, double seconds)
{
    PcmSound sound = emptySound(rate, 1, seconds);
    double phase = 0.0;
    for (int64_t i = 0; i < sound.frames(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double pitch = 180.0 + 40.0 * std::sin(2.0 * std::numbers::pi * 3.0 * t);
        // The pitch swings between 140 and 220 Hz, so the phase has to be summed step by step.
        // Multiplying the current pitch by t would bend the frequency further the longer the sound
        // runs.
        phase += 2.0 * std::numbers::pi * pitch / rate;
        const double syllable = 0.5 + 0.5 * std::sin(2.0 * std::numbers::pi * 4.0 * t);
        // The three harmonics add up to less than 1.5, so the result stays below 0.6 and is never
        // clamped.
        sound.samples[static_cast<size_t>(i)] =
            toSample(0.4 * syllable * (std::sin(phase) + 0.3 * std::sin(2.0 * phase) + 0.2 * std::sin(3.0 * phase)));
    }
    return sound;
}

std::vector<uint8_t> encodeVorbis(const PcmSound& sound, float quality, int serial)
{
    std::vector<uint8_t> out;
    if (sound.channels < 1 || sound.channels > 2 || sound.rate <= 0)
        return out;
    vorbis_info info;
    vorbis_info_init(&info);
    // Fails for a rate, channel count and quality the encoder has no mode for. The info was
    // initialised already and is cleared on this way out too.
    if (vorbis_encode_init_vbr(&info, sound.channels, sound.rate, quality) != 0) {
        vorbis_info_clear(&info);
        return out;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "ENCODER", "kvsound");
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    // A fixed serial number keeps the files the same from build to build.
    ogg_stream_init(&stream, serial);

    ogg_packet header;
    ogg_packet commentHeader;
    ogg_packet codeHeader;
    // A Vorbis stream begins with these three packets in this order. The flush after them makes
    // the audio start on a fresh page, as the Ogg mapping of Vorbis demands.
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &codeHeader);
    appendPages(stream, out, true);

    const int64_t frames = sound.frames();
    constexpr int64_t CHUNK = 4096;
    // Runs one round more than there are chunks, because a count of 0 is what tells libvorbis that
    // the sound has ended. 5,292 frames give counts of 4096, 1196 and 0; an empty sound gives just
    // the 0.
    for (int64_t done = 0; done <= frames;) {
        const int64_t count = std::min(CHUNK, frames - done);
        if (count > 0) {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
            // Splits the interleaved samples into one float array per channel, as the encoder
            // wants them, scaled to -1 up to just below 1.
            for (int64_t i = 0; i < count; ++i)
                for (int32_t c = 0; c < sound.channels; ++c)
                    buffer[c][i] = sound.samples[static_cast<size_t>((done + i) * sound.channels + c)] / 32768.0f;
        }
        vorbis_analysis_wrote(&dsp, static_cast<int>(count));
        // Blocks come out only once enough samples have gathered, so a chunk may yield none or
        // several; what is held back follows after the closing count of 0.
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                appendPages(stream, out, false);
            }
        }
        if (count == 0)
            break;
        done += count;
    }
    appendPages(stream, out, true);

    // The encoder state refers to `info`, so that is cleared last.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

bool writeVorbisFile(const PcmSound& sound, const std::string& path, float quality)
{
    const std::vector<uint8_t> bytes = encodeVorbis(sound, quality);
    // Returns before the file is opened, so a failed encoding does not cut an existing file to
    // nothing.
    if (bytes.empty())
        return false;
    const std::filesystem::path target(path);
    std::error_code error;
    // The error of making folders is not looked at: if the folder is missing, opening the file
    // fails and the stream reports it in the result below.
    if (target.has_parent_path())
        std::filesystem::create_directories(target.parent_path(), error);
    std::ofstream file(target, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Flushing before the answer brings out write errors that would otherwise appear only when the
    // stream closes, after true had been returned.
    return static_cast<bool>(file.flush());
}

} // namespace kv
