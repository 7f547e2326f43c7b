// The sample game, built by the project's own script and run to its end on
// SDL's disk audio driver: what it plays reaches the file, and it is not
// silence while its music plays; the scene sound it saved comes back with
// its saved game; and its log holds no Error or SysError line but those the
// guide names as expected of a correct game.
#include "core/file/FilePath.h"
#include "core/util/TextLines.h"
#include "support/ExpectedErrors.h"
#include "support/GameLog.h"
#include "support/SampleRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace kv {
namespace {

using SampleSound = test::SampleRunTest;

TEST_F(SampleSound, TheSamplesMusicReachesTheDiskDriversFile)
{
    const std::string log = run.log();
    EXPECT_NE(log.find("demo: music theme fades in"), std::string::npos) << log;
    EXPECT_NE(log.find("demo: voice keeper stopped"), std::string::npos) << log;
    // The scene's ambient loop was saved with the game and restored with it.
    EXPECT_NE(log.find("demo: the scene's ambient loop waves came back with the saved game, 1 on its channel"),
              std::string::npos)
        << log;
    const std::string guide = std::string(test::SampleRun::sourceDir()) + "/docs/making-a-game.md";
    const std::vector<std::string> patterns = test::expectedErrorPatterns(readFileToString(guide));
    EXPECT_EQ(test::unexpectedErrors(test::errorLines(log), patterns), std::vector<std::string>{}) << log;

    // 16-bit stereo at 44,100 Hz: the music has faded in after two seconds.
    const std::string raw = run.audio();
    std::vector<int16_t> samples(raw.size() / 2);
    std::memcpy(samples.data(), raw.data(), samples.size() * 2);
    const size_t fadedIn = 2 * 44'100 * 2;
    ASSERT_GT(samples.size(), fadedIn + 44'100) << "the run wrote " << raw.size() << " bytes";
    double energy = 0.0;
    for (size_t i = fadedIn; i < samples.size(); ++i)
        energy += static_cast<double>(samples[i]) * samples[i];
    const double rms = std::sqrt(energy / static_cast<double>(samples.size() - fadedIn));
    EXPECT_GT(rms, 100.0) << "the output is silent";
}

} // namespace
} // namespace kv
