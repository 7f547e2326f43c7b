// The inputs the fuzzers found faults with, kept in tests/fuzz_regressions/
// <target>/, each fed through the very function its fuzz target runs. Under
// the sanitizers a reader that crashes, overruns or leaks on one fails here;
// one that hangs runs into the test's time limit.
#include "targets/FuzzTargets.h"
#include "targets/SampleGame.h"

#include "app/GameCore.h"
#include "app/GameParts.h"
#include "app/GameSaveState.h"
#include "core/stream/MemoryStream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace kv::fuzz {
namespace {

const std::filesystem::path REGRESSIONS = KV_FUZZ_REGRESSIONS_DIR;

std::vector<uint8_t> bytesOf(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(FuzzRegressions, KeptInputsAreReadWithoutFault)
{
    int32_t inputs = 0;
    for (const FuzzTarget& target : fuzzTargets()) {
        const std::filesystem::path folder = REGRESSIONS / target.name;
        if (!std::filesystem::is_directory(folder))
            continue;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            SCOPED_TRACE(entry.path().string());
            const std::vector<uint8_t> bytes = bytesOf(entry.path());
            target.run(bytes);
            ++inputs;
        }
    }
    EXPECT_GT(inputs, 0);
}

// The whole-save targets' game: the sample starts without a display, saves
// when it enters its scene, and restores that state whole.
TEST(FuzzTargets, TheSampleGameRestoresTheStateItSaved)
{
    SampleGame* game = SampleGame::shared();
    ASSERT_NE(game, nullptr);
    ASSERT_GT(game->objectsAt(), 0u);
    ASSERT_LT(game->objectsAt(), game->savedState().size());
    MemoryStream state;
    ASSERT_EQ(state.write(game->savedState().data(), static_cast<int32_t>(game->savedState().size())),
              static_cast<int32_t>(game->savedState().size()));
    state.setPosition(0);
    EXPECT_EQ(game->parts().saveState().load_all(state), static_cast<int32_t>(game->savedState().size()));
}

TEST(FuzzRegressions, EveryFolderBelongsToATarget)
{
    for (const auto& entry : std::filesystem::directory_iterator(REGRESSIONS)) {
        EXPECT_TRUE(entry.is_directory()) << entry.path();
        EXPECT_NE(findFuzzTarget(entry.path().filename().string()), nullptr) << entry.path();
    }
}

} // namespace
} // namespace kv::fuzz
