// Sound buffers and the Vorbis decoder on the null output: buffer sizes by
// channel, the formats a channel refuses, files that are not Vorbis or are
// damaged, streaming that reproduces the decoded PCM, and duplicates that
// never overwrite the samples they share.
#include "sound/SoundFixture.h"

#include "sound/SoundAliases.h"
#include "sound/SoundBuffer.h"
#include "sound/SoundSource.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace kv::test {
namespace {

using SoundBufferTest = SoundFixture;

// Plays encoded tones and broken files through sources, threads and buffers, and checks sizes,
// refusals and the samples that come out. Each test adds its sounds first, then opens the game and
// starts the sound, and drives playback by hand: pull takes output, service lets a thread refill
// or notice its end. A source can refuse a file when it opens, or a buffer can be refused later,
// when a thread is acquired; a null thread covers both. Threads are removed before the sources are
// released.
TEST_F(SoundBufferTest, ABufferIsStaticWhenTheSoundFitsElseARingOfTheChannelsLength)
{
    addSound("effect", "short", sineTone(44'100, 2, 1.0, 440.0, 0.3));
    addSound("effect", "long", sineTone(44'100, 2, 2.0, 440.0, 0.3));
    addSound("effect", "low", sineTone(11'025, 1, 2.0, 440.0, 0.3));
    addSound("music", "theme", sineTone(44'100, 2, 3.0, 440.0, 0.3));
    addSound("voice", "line", sineTone(22'050, 1, 0.5, 440.0, 0.3));
    addSound("ambient", "wind", sineTone(44'100, 2, 0.5, 440.0, 0.3));
    addSound("effect", "high", sineTone(48'000, 2, 1.0, 440.0, 0.3));
    openGame();
    startSoundServicedByHand();
    struct Case {
        int32_t channel;
        const char* name;
        bool want3D;
        uint32_t length;
        bool isStatic;
        bool is3D;
        const char* what;
    };
    // Lengths are in bytes of 16-bit samples. One second of 44,100 Hz stereo is 44,100 x 4 =
    // 176,400, and the effect limit of 1.5 s is 264,600. For 11,025 Hz mono, 1.5 s is 33,075,
    // rounded down to 33,074 so that no two-byte block is cut. A length of 0 marks a buffer that
    // must be refused.
    const Case cases[] = {
        {SOUND_CHANNEL_EFFECT, "short", false, 176'400, true, false, "one second of stereo fits in 1.5 s"},
        {SOUND_CHANNEL_EFFECT, "long", false, 264'600, false, false, "two seconds stream through 1.5 s"},
        {SOUND_CHANNEL_EFFECT, "low", false, 33'074, false, false, "11,025 Hz mono: whole blocks"},
        {SOUND_CHANNEL_MUSIC, "theme", false, 529'200, true, false, "music under 10 s is static"},
        {SOUND_CHANNEL_VOICE, "line", true, 22'050, true, false, "3D asked on the voice channel: plain"},
        {SOUND_CHANNEL_AMBIENT, "wind", true, 0, false, false, "3D on the ambient channel: refused"},
        {SOUND_CHANNEL_EFFECT, "high", false, 192'000, true, false, "above the quality rate: its own rate"},
    };
    for (const Case& c : cases) {
        SoundSource* source = sound_->sources().findOrAdd(c.channel, c.name, "direct");
        ASSERT_TRUE(source);
        SoundThread* thread = source->acquireThread(c.want3D, true);
        if (c.length == 0) {
            EXPECT_EQ(thread, nullptr) << c.what;
            continue;
        }
        ASSERT_TRUE(thread) << c.what;
        // The reference belongs to the thread, so it is dead once removeThread has run below.
        const SoundBuffer& buffer = thread->buffer();
        EXPECT_EQ(buffer.length(), c.length) << c.what;
        EXPECT_EQ(buffer.isStatic(), c.isStatic) << c.what;
        EXPECT_EQ(buffer.is3D(), c.is3D) << c.what;
        EXPECT_TRUE(source->removeThread(0));
    }
    EXPECT_TRUE(logged("Can't create sound buffer [wind]: Stereo source can't played as 3D"));
    sound_->sources().releaseAll();
}

// A chained file plays in its first link's format: a later link of another
// rate or channel count is refused, by name, when the sound opens.
TEST_F(SoundBufferTest, LinksOfAnotherFormatAreRefusedByName)
{
    // Each call makes a complete stream, and joining the strings gives a chained file. The serial
    // numbers differ because Ogg requires each logical stream in a file to have its own.
    const auto link = [](int32_t rate, int32_t channels, int serial) {
        const std::vector<uint8_t> bytes = encodeVorbis(sineTone(rate, channels, 0.3, 440.0, 0.3), 0.6f, serial);
        return std::string(bytes.begin(), bytes.end());
    };
    addBytes("effect", "alike", link(22'050, 1, 1) + link(22'050, 1, 2));
    addBytes("effect", "rates", link(22'050, 1, 1) + link(44'100, 1, 2));
    // The second link matches the first and the third does not, so the check has to go past link
    // 1. Links are counted from 0, hence "link 2" in the message.
    addBytes("effect", "channels", link(22'050, 1, 1) + link(22'050, 1, 2) + link(22'050, 2, 3));
    openGame();
    startSoundServicedByHand();
    struct Case {
        const char* name;
        const char* refusal;
    };
    const Case cases[] = {
        {"alike", nullptr},
        {"rates", "Sound [rates] refused: link 1 has 1 channels at 44100 Hz, the first 1 channels at 22050 Hz"},
        {"channels", "Sound [channels] refused: link 2 has 2 channels at 22050 Hz, the first 1 channels at 22050 Hz"},
    };
    for (const Case& c : cases) {
        SoundSource* source = sound_->sources().findOrAdd(SOUND_CHANNEL_EFFECT, c.name, "direct");
        ASSERT_TRUE(source);
        EXPECT_EQ(source->open(), c.refusal == nullptr) << c.name;
        if (c.refusal) {
            EXPECT_TRUE(logged(c.refusal)) << c.name;
        } else {
            // Two links of 0.3 s give about 0.6 s, so the duration covers the whole chain and not
            // its first link.
            EXPECT_NEAR(source->duration(), 0.6, 0.05);
        }
        if (source->isOpen()) {
            EXPECT_TRUE(source->close());
        }
    }
}

// The sounds whose setup header made the decoder divide by zero while they
// played (kept from fuzzing): each is refused when it opens, by its name.
TEST_F(SoundBufferTest, SoundsThatCrashedTheDecoderAreRefusedByName)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(KV_FUZZ_REGRESSIONS_DIR) /
                                                                 "ogg_sound")) {
        // Binary mode keeps the bytes as they are, with no newline translation on any platform.
        std::ifstream in(entry.path(), std::ios::binary);
        addBytes("effect", entry.path().filename().string(),
                 std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
        names.push_back(entry.path().filename().string());
    }
    // Without this floor an empty folder would pass, since the loop below would have nothing to
    // check.
    ASSERT_GE(names.size(), 14u);
    openGame();
    startSoundServicedByHand();
    for (const std::string& name : names) {
        SoundSource* source = sound_->sources().findOrAdd(SOUND_CHANNEL_EFFECT, name, "direct");
        ASSERT_TRUE(source);
        // The source is not opened beforehand: acquiring a thread opens it, and the refusal comes
        // back as null.
        EXPECT_EQ(source->acquireThread(false, true), nullptr) << name;
        // Just the start of the message is compared, because what follows "codebook " may differ
        // from file to file.
        EXPECT_TRUE(logged("Sound [" + name + "] refused: link 0: codebook ")) << name;
    }
}

TEST_F(SoundBufferTest, FilesThatCannotPlayOnTheirChannelAreRefused)
{
    addSound("voice", "duet", sineTone(22'050, 2, 0.5, 440.0, 0.3));
    // The text begins with the four letters that mark an Ogg page, so a look at the start of the
    // file is not enough to refuse it.
    addBytes("effect", "text", "OggS is not enough: this is no Vorbis stream at all");
    const std::vector<uint8_t> good = encodeVorbis(sineTone(22'050, 1, 1.0, 440.0, 0.3));
    const std::string whole(good.begin(), good.end());
    // Damaged copies: cut short, torn in the middle, headers only, noise.
    addBytes("effect", "cut", whole.substr(0, whole.size() / 2));
    // From a third of the way in, 200 bytes are changed. XOR with a non-zero value alters each
    // byte it touches, so the damage is certain.
    std::string torn = whole;
    for (size_t i = torn.size() / 3; i < torn.size() / 3 + 200 && i < torn.size(); ++i)
        torn[i] = static_cast<char>(torn[i] ^ 0x5a);
    addBytes("effect", "torn", torn);
    addBytes("effect", "headers", whole.substr(0, 4000));
    // The noise is computed from the index, so a failure can be repeated with the same bytes.
    std::string noise(3000, '\0');
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<char>((i * 2654435761u) >> 13);
    addBytes("effect", "noise", noise);
    openGame();
    startSoundServicedByHand();

    SoundSource* duet = sound_->sources().findOrAdd(SOUND_CHANNEL_VOICE, "duet", "direct");
    EXPECT_FALSE(duet->open());
    EXPECT_TRUE(logged("Cannot play multichannel with OGG 3D fx data [duet]: "));
    EXPECT_FALSE(duet->isOpen());

    SoundSource* text = sound_->sources().findOrAdd(SOUND_CHANNEL_EFFECT, "text", "direct");
    EXPECT_FALSE(text->open());
    // Two lines are logged for one failure: this one gives the decoder's reason, the next names
    // the sound that could not be opened.
    EXPECT_TRUE(logged("Can't open VORBIS OGG data [text]: OV_ENOTVORBIS:Bitstream does not contain any Vorbis data."));
    EXPECT_TRUE(logged("Can't open OGG Sound data [text]"));
    EXPECT_FALSE(text->isOpen());

    // The damaged ones either fail to open, logged, or decode what they hold
    // and stop; nothing reads outside the file (the sanitizers watch).
    for (const char* name : {"cut", "torn", "headers", "noise"}) {
        SoundSource* source = sound_->sources().findOrAdd(SOUND_CHANNEL_EFFECT, name, "direct");
        SoundThread* thread = source->acquireThread(false, true);
        if (!thread)
            continue;
        (void)thread->buffer().play(false);
        // Twenty passes of 0.1 s make 2 s, twice the length of the undamaged sound. The cap keeps
        // a damaged stream that does not end from hanging the test.
        for (int pass = 0; pass < 20 && thread->buffer().isPlaying(); ++pass) {
            (void)pull(0.1);
            (void)thread->service();
        }
        EXPECT_TRUE(source->removeThread(0)) << name;
    }
    sound_->sources().releaseAll();
}

TEST_F(SoundBufferTest, StreamingPlaysTheDecodedPcmAndEndsAfterIt)
{
    // At 2.5 s the tone is longer than the 1.5 s effect buffer, so it has to stream.
    const PcmSound tone = sineTone(44'100, 2, 2.5, 330.0, 0.4);
    const std::vector<uint8_t> bytes = encodeVorbis(tone);
    addSound("effect", "hum", tone);
    openGame();
    startSoundServicedByHand();
    // Vorbis is lossy, so the output is compared with the decoded samples and not with the
    // original sine.
    const std::vector<int16_t> expected = decodePcm(bytes);
    // 44,100 x 2 x 2 is two seconds of stereo samples, more than the ring holds, so the comparison
    // covers refilled parts too.
    ASSERT_GT(expected.size(), 44'100u * 2 * 2);

    SoundSource* source = sound_->sources().findOrAdd(SOUND_CHANNEL_EFFECT, "hum", "direct");
    SoundThread* thread = source->acquireThread(false, true);
    ASSERT_TRUE(thread);
    SoundBuffer& buffer = thread->buffer();
    ASSERT_FALSE(buffer.isStatic());
    ASSERT_TRUE(buffer.play(false));
    // A full ring has no room left: a second fill writes nothing.
    const uint64_t written = buffer.written().total();
    EXPECT_FALSE(buffer.fill());
    EXPECT_EQ(buffer.written().total(), written);

    std::vector<int16_t> heard;
    // 2.5 s is 110,250 frames, about 216 periods of 512. The limit of 400 leaves room for the end
    // to be noticed and still stops a stream that does not finish.
    for (int period = 0; period < 400 && buffer.isPlaying(); ++period) {
        const std::vector<int16_t> frames = output_->pull(512);
        heard.insert(heard.end(), frames.begin(), frames.end());
        // Servicing after each period refills what was just played. The ring holds 66,150 frames,
        // so a gap of 512 cannot empty it.
        EXPECT_TRUE(thread->service());
    }
    EXPECT_FALSE(buffer.isPlaying()) << "a one-shot stream ends after its decoded bytes";
    // Must hold before the loop, which indexes heard up to the length of expected. What comes
    // after the decoded samples is not compared.
    ASSERT_GE(heard.size(), expected.size());
    int worst = 0;
    for (size_t i = 0; i < expected.size(); ++i)
        worst = std::max(worst, std::abs(heard[i] - expected[i]));
    EXPECT_LE(worst, 2);
    EXPECT_TRUE(source->removeThread(0));
    sound_->sources().releaseAll();
}

TEST_F(SoundBufferTest, ADuplicateNeverDecodesIntoTheSamplesItShares)
{
    addSound("effect", "ding", sineTone(44'100, 1, 0.5, 1000.0, 0.4));
    openGame();
    startSoundServicedByHand();
    SoundSource* source = sound_->sources().findOrAdd(SOUND_CHANNEL_EFFECT, "ding", "direct");
    SoundThread* first = source->acquireThread(false, true);
    ASSERT_TRUE(first);
    ASSERT_TRUE(first->buffer().isStatic());
    ASSERT_TRUE(first->buffer().play(false));
    (void)pull(0.6);
    // The 0.6 s pulled outlast the 0.5 s tone, and this call comes before the instance is checked
    // as stopped.
    ASSERT_TRUE(first->service());
    EXPECT_FALSE(first->buffer().isPlaying()) << "played to its end";

    // The second instance shares the first one's samples and plays them.
    SoundThread* second = source->acquireThread(false, true);
    ASSERT_TRUE(second);
    EXPECT_EQ(source->threadCount(), 2u);
    // A volume of 0 is full level, not silence: the sum measured below expects both instances to
    // be heard.
    ASSERT_TRUE(second->buffer().setVolume(0));
    ASSERT_TRUE(second->buffer().play(false));
    // Both start before any output is pulled, so they run in phase and their amplitudes add.
    ASSERT_TRUE(first->buffer().play(false));
    const std::vector<int16_t> both = pull(0.2);
    double sum = 0;
    // The output is interleaved stereo. A step of two reads one channel, and the sum is therefore
    // divided by half the sample count.
    for (size_t i = 0; i < both.size(); i += 2)
        sum += static_cast<double>(both[i]) * both[i];
    const double level = std::sqrt(sum / static_cast<double>(both.size() / 2));
    // One sine of amplitude 0.4 has an RMS of 0.4 x 32,767 / √2, about 9,268. Two in phase give
    // twice that, and their peak of 0.8 stays below clipping. A silent or overwritten duplicate
    // would move the ratio away from 2.
    EXPECT_NEAR(level / (0.4 * 32767 / std::sqrt(2.0)), 2.0, 0.1) << "two instances of the tone";

    // A looping instance given back to the cache stops.
    ASSERT_TRUE(second->buffer().stop());
    ASSERT_TRUE(first->buffer().stop());
    ASSERT_TRUE(first->buffer().play(true));
    ASSERT_TRUE(source->releaseThread(first));
    EXPECT_FALSE(first->buffer().isPlaying());
    const std::vector<int16_t> after = pull(0.2);
    // Checks the output itself, since a looping buffer would go on sounding even if its state said
    // stopped.
    EXPECT_TRUE(std::all_of(after.begin(), after.end(), [](int16_t s) { return s == 0; }));
    // Released instances still count as threads, so each is removed. The assertion also leaves the
    // loop if a removal fails, which would otherwise repeat without end.
    while (source->threadCount() > 0)
        ASSERT_TRUE(source->removeThread(0));
    sound_->sources().releaseAll();
}

TEST_F(SoundBufferTest, ADecoderOpenedWhileSilentTakesItsFormatAtItsFirstBuffer)
{
    addSound("effect", "tap", sineTone(22'050, 1, 0.4, 800.0, 0.4));
    openGame();
    startSoundServicedByHand();
    // Set before the source opens, because the format is left out when nothing is audible at that
    // moment.
    sound_->volumes().pairs[SOUND_VOLUME_MASTER].userVolume = 0.0f;
    SoundSource* source = sound_->sources().findOrAdd(SOUND_CHANNEL_EFFECT, "tap", "direct");
    ASSERT_TRUE(source->open());
    EXPECT_EQ(source->decoder().format().formatTag, 0) << "nothing audible: no format yet";
    // The volume is raised before the thread is acquired, so the format is filled in when the
    // first buffer is made.
    sound_->volumes().pairs[SOUND_VOLUME_MASTER].userVolume = 1.0f;
    SoundThread* thread = source->acquireThread(false, true);
    ASSERT_TRUE(thread);
    EXPECT_EQ(source->decoder().format().samplesPerSecond, 22'050u);
    // 0.4 s of 22,050 Hz mono is about 17,640 bytes, well under the 1.5 s limit of 66,150, so the
    // buffer holds the whole sound.
    EXPECT_EQ(thread->buffer().length(), source->decoder().pcmSize());
    EXPECT_TRUE(source->removeThread(0));
    sound_->sources().releaseAll();
}

} // namespace
} // namespace kv::test
