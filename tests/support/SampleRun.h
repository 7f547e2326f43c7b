// The sample game built by the project's own script into a folder of its
// own and run once to its end, headless, its sound mixed by SDL's disk
// driver into a file: for the tests that check what a whole run leaves.
// A suite that includes this runs with KV_TEST_SOURCE_DIR set.
#pragma once

#include "core/file/FilePath.h"
#include "platform/process/Process.h"
#include "support/GameLog.h"
#include "support/SampleBuild.h"
#include "support/SampleStart.h"
#include "support/ScopedEnvironment.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace kv::test {

class SampleRun {
public:
    // The project's sources, or nothing when the test runs without them.
    static const char* sourceDir() { return std::getenv("KV_TEST_SOURCE_DIR"); }

    // Builds the sample beside the built game and runs its tour to its end, with
    // `videoLines` (settings lines, each ending in a line break) added to
    // the [video] section of its game.ini; the failures are the test's.
    void buildAndRun(const std::string& source, const std::string& videoLines = {})
    {
        const FilePath game(builtGame());
        const std::string build = game.join(game.count() - 2);
        const std::string sample = dir.file("sample");
        ASSERT_EQ(buildSampleFolder(source, build, sample, dir.file("build.txt")), 0) << dir.read("build.txt");
        // The tour runs to its end by itself; the adventure would wait for a
        // player.
        chooseSampleStart(dir, "sample/game.ini", SAMPLE_TOUR);
        if (!videoLines.empty()) {
            std::string settings = dir.read("sample/game.ini");
            const size_t section = settings.find("[video]\n");
            ASSERT_NE(section, std::string::npos) << settings;
            settings.insert(section + 8, videoLines);
            dir.write("sample/game.ini", settings);
        }
        ScopedEnvironment environment;
        // Its own lock folder too: a game another test or the developer runs
        // at the same time must not make this one refuse to start.
        environment.gameProcess(dir.file("share"), dir.path(), "offscreen")
            .set("SDL_AUDIODRIVER", "disk")
            .set("SDL_DISKAUDIOFILE", dir.file("audio.raw").c_str());
        ASSERT_EQ(platform::runProgram(sample + "/game", {}, dir.file("output.txt")), 0)
            << dir.read("output.txt");
    }

    std::string log() const { return dir.read("share/Bellmoray/Game/log/game.log"); }
    std::string audio() const { return dir.read("audio.raw"); }

    // The bytes of the picture the game saved with its save `name`, or ""
    // when there is none.
    std::string savePicture(const std::string& name) const
    {
        std::error_code error;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.file("share"), error)) {
            const std::filesystem::path& path = entry.path();
            if (path.filename() == name + ".jpg" && path.parent_path().filename() == "save")
                return dir.read(std::filesystem::relative(path, dir.path()).string());
        }
        return {};
    }

    TempDir dir;
};

// A test of a whole run: the sample built and run before its body, skipped
// without the project's sources. The run is the suite's: its first test
// builds and runs the sample, and every test of the suite reads what that
// one run left (the tour plays for a fixed time on the wall clock, so each
// run of it costs its whole length, however fast the frames).
class SampleRunTest : public testing::Test {
protected:
    static void TearDownTestSuite()
    {
        shared().reset();
        failedRun() = false;
    }

    void SetUp() override
    {
        const char* source = SampleRun::sourceDir();
        if (!source)
            GTEST_SKIP() << "KV_TEST_SOURCE_DIR is not set";
        if (!shared()) {
            shared() = std::make_unique<SampleRun>();
            // Texture filtering at its least: these tests are about sound and
            // the saved picture, not filtering (the software rasterizer once
            // spun for minutes in an anisotropic lookup of the sample's scene;
            // the device now offers it no anisotropy).
            // scripts/check-sample.sh runs the sample as it ships.
            shared()->buildAndRun(source, "texture = min\n");
            failedRun() = HasFailure();
            return;
        }
        ASSERT_FALSE(failedRun()) << "the suite's run of the sample failed in its first test";
    }

    SampleRun& run() { return *shared(); }

private:
    static std::unique_ptr<SampleRun>& shared()
    {
        static std::unique_ptr<SampleRun> made;
        return made;
    }
    static bool& failedRun()
    {
        static bool failed = false;
        return failed;
    }
};

} // namespace kv::test
