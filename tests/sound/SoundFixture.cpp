/*
 * Prepares a small game with sounds for the tests and gives them ways to check what comes out.
 * Sounds are added first as loose Ogg Vorbis files, then openGame builds and opens the game and
 * makes a core on a null output, and one of the start methods starts the device. That order
 * matters, since starting needs the core from openGame. The log checks search the records of the
 * game's own log. The free functions measure samples and decode Vorbis data directly, as a
 * reference for what the engine plays.
 */
#include "sound/SoundFixture.h"

#include "core/stream/MemoryStream.h"
#include "platform/audio/AudioDevice.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kv::test {

void SoundFixture::addSound(const std::string& folder, const std::string& name, const PcmSound& sound)
{
    const std::vector<uint8_t> bytes = encodeVorbis(sound);
    ASSERT_FALSE(bytes.empty());
    addBytes(folder, name, std::string(bytes.begin(), bytes.end()));
}

void SoundFixture::addBytes(const std::string& folder, const std::string& name, const std::string& bytes)
{
    game_.loose(folder + "/" + name + ".ogg", bytes);
}

// A failed ASSERT leaves this helper but not the calling test, and sound_ is then not set up.
void SoundFixture::openGame(const std::string& settingsText)
{
    ASSERT_TRUE(game_.build());
    ASSERT_TRUE(game_.open());
    if (!settingsText.empty()) {
        MemoryStream stream;
        ASSERT_EQ(stream.write(settingsText.data(), static_cast<int32_t>(settingsText.size())),
                  static_cast<int32_t>(settingsText.size()));
        // Writing left the position at the end, where the parser would find nothing to read.
        stream.setPosition(0);
        ASSERT_GE(settings_.parse(stream, false), 0);
    }
    auto factory = [this](std::unique_ptr<platform::AudioDevice>& device) {
        auto output = std::make_unique<platform::NullAudioOutput>(512);
        // The raw pointer is taken before the move hands ownership to the device; afterwards the
        // local is empty.
        output_ = output.get();
        device = std::make_unique<platform::AudioDevice>(std::move(output));
        return platform::DS_OK;
    };
    sound_ = std::make_unique<SoundCore>(factory);
    sound_->setHost(&host_);
    sound_->setResources(game_.db.get());
    // Must come before the volumes below, because it can put the default volumes in place, such as
    // 0.8 for master.
    readSoundSettings(settings_, *sound_);
    // Full volume, so levels read straight.
    for (auto& pair : sound_->volumes().pairs)
        pair = {1.0f, 1.0f};
}

void SoundFixture::startSound()
{
    ASSERT_TRUE(sound_->initialize());
}

void SoundFixture::startSoundServicedByHand()
{
    // The thread's passes take the engine lock, which the test now holds.
    soundThreadHeld_ = std::unique_lock<SpinLock>(sound_->engineLock());
    // The lock is already held when the thread starts, so no pass can slip in before the test
    // takes over.
    startSound();
}

bool SoundFixture::logged(const std::string& text)
{
    return countLogged(text) > 0;
}

// Counts records, not occurrences: a record that holds the text twice counts once.
int SoundFixture::countLogged(const std::string& text)
{
    int count = 0;
    for (int32_t i = 0; i < game_.log->recordCount(); ++i) {
        if (game_.log->record(i).text.find(text) != std::string::npos)
            ++count;
    }
    return count;
}

double rootMeanSquare(const std::vector<int16_t>& samples)
{
    // Avoids dividing zero by zero. For other input, {3, -3} gives an energy of 18, a mean of 9
    // and a result of 3.
    if (samples.empty())
        return 0.0;
    double energy = 0.0;
    for (const int16_t sample : samples)
        energy += static_cast<double>(sample) * sample;
    return std::sqrt(energy / static_cast<double>(samples.size()));
}

std::vector<int16_t> decodePcm(const std::vector<uint8_t>& bytes)
{
    struct Memory {
        const std::vector<uint8_t>* bytes;
        size_t position;
    } memory{&bytes, 0};
    // With no seek callback, vorbisfile reads straight through from front to back; with no close
    // callback, the bytes stay the caller's.
    const ov_callbacks callbacks{
        [](void* out, size_t size, size_t count, void* source) -> size_t {
            auto* m = static_cast<Memory*>(source);
            // Clipped to what is left, so at the end this returns 0, which vorbisfile takes as the
            // end of the data.
            const size_t n = std::min(size * count, m->bytes->size() - m->position);
            std::memcpy(out, m->bytes->data() + m->position, n);
            m->position += n;
            return n / size;
        },
        nullptr, nullptr, nullptr};
    OggVorbis_File file;
    std::vector<int16_t> pcm;
    if (ov_open_callbacks(&memory, &file, nullptr, 0, callbacks) != 0)
        return pcm;
    char block[4096];
    int section = 0;
    long n = 0;
    // Asks for little-endian, 16-bit, signed samples. ov_read returns bytes, 0 at the end and a
    // negative value on an error; either stops the loop and keeps what was decoded so far.
    while ((n = ov_read(&file, block, sizeof(block), 0, 2, 1, &section)) > 0) {
        const size_t at = pcm.size();
        // n counts bytes and pcm holds 16-bit samples, so a full block of 4096 bytes adds 2048
        // samples.
        pcm.resize(at + static_cast<size_t>(n) / 2);
        std::memcpy(pcm.data() + at, block, static_cast<size_t>(n));
    }
    ov_clear(&file);
    return pcm;
}

} // namespace kv::test
