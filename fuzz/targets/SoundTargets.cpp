// Ogg Vorbis sounds. The input goes where the game finds its sounds: into a
// package built by the package builder, read back through the resource
// database, once per channel case. Each case opens the sound (a voice must be
// mono, the others need not be), gives it a device buffer on the null output
// (which computes its format) and plays it looping while the sound thread's
// service keeps the buffer filled, a few buffers' worth, then lets it go.
#include "FuzzInput.h"
#include "FuzzTargets.h"

#include "core/package/PackageBuilder.h"
#include "core/package/ResourceDB.h"
#include "core/path/PathTable.h"
#include "core/thread/SpinLock.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/NullAudioOutput.h"
#include "sound/SoundChannel.h"
#include "sound/SoundContext.h"
#include "sound/SoundSource.h"
#include "sound/SoundVolumes.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace kv::fuzz {
namespace {

// Every channel folder takes the one loose file of "sound".
constexpr const char* SOUND_RULES = "[sound#.pak]\n"
                                    "voice.ogg >> sound\n"
                                    "effect.ogg >> sound\n"
                                    "music.ogg >> sound\n";
constexpr const char* SOUND_NAME = "fuzz";

// The game's output: stereo 16-bit at the default quality rate, pulled a
// sound-thread pass at a time in SDL's period.
constexpr uint32_t OUTPUT_RATE = 44'100;
constexpr uint32_t OUTPUT_PERIOD_FRAMES = 1024;
constexpr uint32_t PASS_FRAMES = OUTPUT_RATE / 20;
// How many buffer lengths a stream plays, and a bound on the passes that
// takes (a buffer played at a high rate drains faster than the output pulls).
constexpr uint32_t STREAMED_BUFFERS = 3;
constexpr uint32_t MAX_PASSES = 4'000;

struct ChannelCase {
    int32_t channel;
    bool want3D;
    // Whether anything is audible when the sound opens: a silent game
    // computes the format only when the first buffer is made.
    bool audible;
};

constexpr ChannelCase CHANNEL_CASES[] = {
    {SOUND_CHANNEL_VOICE, false, true},
    {SOUND_CHANNEL_EFFECT, true, false},
    {SOUND_CHANNEL_MUSIC, false, true},
};

// The game folder below the scratch folder: sources with the rules, the
// packages' folder and the user folder; "" when it cannot be made.
struct SoundGame {
    std::string sources;
    std::string bin;
    PathTable paths;

    SoundGame()
    {
        const std::string& scratch = FuzzInput::scratchFolder();
        if (scratch.empty())
            return;
        const std::filesystem::path root = std::filesystem::path(scratch) / "sound-game";
        std::error_code error;
        std::filesystem::create_directories(root / "src" / "sound", error);
        std::filesystem::create_directories(root / "game" / "bin", error);
        // The packages' folder holds the rules before the first build too:
        // the paths find the game's data root by them.
        for (const char* folder : {"src", "game/bin"}) {
            std::ofstream rules(root / folder / "data.txt", std::ios::binary);
            rules << SOUND_RULES;
            rules.close();
            if (!rules)
                return;
        }
        if (error)
            return;
        sources = (root / "src").string();
        bin = (root / "game" / "bin").string();
        (void)paths.initialize({bin + "/game", (root / "share").string(), false});
    }
};

SoundGame& soundGame()
{
    static SoundGame game;
    return game;
}

// Writes the input as the loose sound and builds the package around it.
[[nodiscard]] bool buildPackage(SoundGame& game, const FuzzInput& input)
{
    const std::string name = std::string("sound-game/src/sound/") + SOUND_NAME + ".ogg";
    if (game.sources.empty() || FuzzInput::writeScratchFile(name, input.bytes()).empty())
        return false;
    PackageBuildOptions options;
    options.sourceFolder = game.sources;
    options.outputFolder = game.bin;
    // The level changes nothing the reader sees: the view is always the
    // unpacked bytes.
    options.level = 1;
    PackageBuildReport report;
    return buildPackages(options, report);
}

// Plays the sound of one channel case from open to close.
void playChannel(SoundContext& context, platform::NullAudioOutput& output, const ChannelCase& which)
{
    SoundVolumes volumes;
    volumes.pairs[SOUND_VOLUME_MASTER].userVolume = which.audible ? 1.0f : 0.0f;
    context.volumes = &volumes;
    SoundSource source(context, which.channel, SOUND_NAME, SOUND_NAME);
    (void)source.duration();
    double now = 0.0;
    if (SoundThread* thread = source.acquireThread(which.want3D, true)) {
        SoundBuffer& buffer = thread->buffer();
        (void)buffer.play(true);
        const platform::WaveFormat& format = source.decoder().format();
        uint64_t frames = PASS_FRAMES;
        if (!buffer.isStatic() && format.averageBytesPerSecond > 0) {
            frames = uint64_t{STREAMED_BUFFERS} * buffer.length() * OUTPUT_RATE / format.averageBytesPerSecond;
            frames = std::min<uint64_t>(frames, uint64_t{MAX_PASSES} * PASS_FRAMES);
        }
        for (uint64_t pulled = 0; pulled < frames && buffer.isPlaying(); pulled += PASS_FRAMES) {
            (void)output.pull(PASS_FRAMES);
            now += static_cast<double>(PASS_FRAMES) / OUTPUT_RATE;
            source.service(now);
        }
        (void)source.releaseThread(thread);
        // A static buffer stays cached for reuse until its time is up.
        source.service(now + context.duplicateCacheTime + 1.0);
    }
    if (source.isOpen())
        (void)source.close();
    context.volumes = nullptr;
}

} // namespace

void fuzzOggSound(std::span<const uint8_t> bytes)
{
    FuzzInput input(bytes);
    SoundGame& game = soundGame();
    if (!buildPackage(game, input))
        return;
    ResourceDB resources(game.paths);
    if (!resources.initialize())
        return;
    auto output = std::make_unique<platform::NullAudioOutput>(OUTPUT_PERIOD_FRAMES);
    platform::NullAudioOutput& pulled = *output;
    platform::AudioDevice device(std::move(output));
    constexpr uint16_t block = 4;
    const platform::WaveFormat primary{platform::WAVE_FORMAT_PCM, 2, OUTPUT_RATE, OUTPUT_RATE * block, block, 16};
    if (!platform::audioSucceeded(device.setCooperativeLevel(platform::DSSCL_PRIORITY)) ||
        !platform::audioSucceeded(device.setPrimaryFormat(primary)) ||
        !platform::audioSucceeded(device.playPrimary()))
        return;
    SpinLock lock(1);
    SoundContext context(lock);
    context.device = &device;
    context.resources = &resources;
    for (const ChannelCase& which : CHANNEL_CASES)
        playChannel(context, pulled, which);
}

} // namespace kv::fuzz
