// The sample game, built by the project's own script and run to its end on
// SDL's disk audio driver: what it plays reaches the file, and it is not
// silence while its music plays; the scene sound it saved comes back with
// its saved game and fades in, alone, from silence; and its log holds no
// Error or SysError line but those the guide names as expected of a correct
// game.
#include "core/file/FilePath.h"
#include "core/util/TextLines.h"
#include "sound/SoundFixture.h"
#include "support/ExpectedErrors.h"
#include "support/GameLog.h"
#include "support/SampleRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace kv {
namespace {

// 16-bit stereo at 44,100 Hz, as SDL's disk driver writes it.
constexpr size_t SAMPLE_RATE = 44'100;
constexpr size_t SAMPLE_CHANNELS = 2;

// The level of each `seconds` long window of the output, in order.
std::vector<double> windowLevels(const std::vector<int16_t>& samples, double seconds)
{
    const auto window = static_cast<size_t>(seconds * SAMPLE_RATE) * SAMPLE_CHANNELS;
    std::vector<double> levels;
    for (size_t at = 0; at + window <= samples.size(); at += window) {
        const auto from = samples.begin() + static_cast<ptrdiff_t>(at);
        levels.push_back(test::rootMeanSquare(std::vector<int16_t>(from, from + static_cast<ptrdiff_t>(window))));
    }
    return levels;
}

// How the sample's first sound begins: the restored ambient loop, alone
// (the sample holds the loop it saved once the game is saved, and starts
// its other sounds once the restored loop's fade of 2 s is over). A fade
// from silence reaches a quarter of the level it ends at about 0.86 s after
// it is first heard (the device's volume is logarithmic: at 43% of the fade
// 10 dB less per halving leaves a quarter) when the output keeps pace with
// the game clock the fade runs on. On a loaded machine the disk driver's
// thread writes late, so fewer seconds of output hold the same fade; a
// sound that jumps to its level gets there within the first 10 ms whatever
// the load, so 50 ms tells the two apart with room for an output seventeen
// times slower than the clock.
struct OnsetRise {
    bool heard = false;
    double secondsToAQuarter = 0.0; // from the first sound to a quarter of `reference`
    double reference = 0.0;         // the level the output holds once everything plays
    std::vector<int> onset;         // the first levels heard, for a failure's message
};

OnsetRise measureOnsetRise(const std::vector<int16_t>& samples)
{
    constexpr double STEP_SECONDS = 0.01;
    constexpr double SILENCE = 2.0;
    // The second half of what follows the first sound has everything
    // playing: its median is the ambient loop's full level or above (what
    // else plays adds to it). A fixed stretch of output after the first
    // sound would not do: on a loaded machine the game's frames slow down
    // and the same stretch of output can still hold the fade.
    constexpr double HEARD_AT_LEAST_SECONDS = 4.0;
    const std::vector<double> levels = windowLevels(samples, STEP_SECONDS);
    OnsetRise rise;
    size_t first = 0;
    while (first < levels.size() && levels[first] <= SILENCE)
        ++first;
    const size_t heard = levels.size() - first;
    if (first >= levels.size() || heard < static_cast<size_t>(HEARD_AT_LEAST_SECONDS / STEP_SECONDS))
        return rise;
    std::vector<double> later(levels.begin() + static_cast<ptrdiff_t>(first + heard / 2), levels.end());
    std::nth_element(later.begin(), later.begin() + static_cast<ptrdiff_t>(later.size() / 2), later.end());
    rise.reference = later[later.size() / 2];
    rise.heard = true;
    size_t quarter = first;
    while (quarter < levels.size() && levels[quarter] < rise.reference / 4.0)
        ++quarter;
    rise.secondsToAQuarter = static_cast<double>(quarter - first) * STEP_SECONDS;
    for (size_t at = first; at < std::min(levels.size(), first + 12); ++at)
        rise.onset.push_back(static_cast<int>(levels[at]));
    return rise;
}

// One run of the tour for the suite: the sea's test (SampleSeaTest.cpp) reads
// the same run.
using SampleTourRun = test::SampleRunTest;

TEST_F(SampleTourRun, ItsSoundsReachTheDiskDriversFileAndTheRestoredLoopFadesInFromSilence)
{
    const std::string log = run().log();
    EXPECT_NE(log.find("demo: music theme fades in"), std::string::npos) << log;
    EXPECT_NE(log.find("demo: voice keeper stopped"), std::string::npos) << log;
    // The scene's ambient loop was saved with the game and restored with it.
    EXPECT_NE(log.find("demo: the scene's ambient loop waves came back with the saved game, 1 on its channel"),
              std::string::npos)
        << log;
    const std::string guide = std::string(test::SampleRun::sourceDir()) + "/docs/making-a-game.md";
    const std::vector<std::string> patterns = test::expectedErrorPatterns(readFileToString(guide));
    EXPECT_EQ(test::unexpectedErrors(test::errorLines(log), patterns), std::vector<std::string>{}) << log;

    // The music has faded in after two seconds.
    const std::string raw = run().audio();
    std::vector<int16_t> samples(raw.size() / 2);
    std::memcpy(samples.data(), raw.data(), samples.size() * 2);
    const size_t fadedIn = 2 * SAMPLE_RATE * SAMPLE_CHANNELS;
    ASSERT_GT(samples.size(), fadedIn + 44'100) << "the run wrote " << raw.size() << " bytes";
    double energy = 0.0;
    for (size_t i = fadedIn; i < samples.size(); ++i)
        energy += static_cast<double>(samples[i]) * samples[i];
    const double rms = std::sqrt(energy / static_cast<double>(samples.size() - fadedIn));
    EXPECT_GT(rms, 100.0) << "the output is silent";

    // The restored ambient loop fades in from silence rather than jumping to
    // its level.
    EXPECT_NE(log.find("demo: the ambient loop waves fades in alone"), std::string::npos) << log;
    const OnsetRise rise = measureOnsetRise(samples);
    ASSERT_TRUE(rise.heard) << "no sound for long enough in " << raw.size() << " bytes";
    EXPECT_GT(rise.reference, 100.0);
    EXPECT_GE(rise.secondsToAQuarter, 0.05) << "the first sound reached a quarter of " << rise.reference
                                            << " after " << rise.secondsToAQuarter << " s; it began "
                                            << ::testing::PrintToString(rise.onset);
}

} // namespace
} // namespace kv
