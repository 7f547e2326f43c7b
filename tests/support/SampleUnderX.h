// The sample game built into a folder of its own and run in a real X window
// (under xvfb-run in the tests), while a player on a thread of its own
// drives it from outside (xdotool) and watches its log.
#pragma once

#include "core/file/FilePath.h"
#include "platform/process/Process.h"
#include "support/GameLog.h"
#include "support/LogWatch.h"
#include "support/SampleBuild.h"
#include "support/SampleStart.h"
#include "support/ScopedEnvironment.h"
#include "support/SourceDir.h"
#include "support/TempDir.h"
#include "support/XdotoolDriver.h"

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <gtest/gtest.h>

namespace kv::test {

struct SampleUnderXRun {
    int status = -1;
    // What the player gave up waiting for; empty when it did every step.
    std::string stopped;
    // The game's log and what the process printed.
    std::string log;
    std::string output;
};

// Why the sample cannot run in a window here; empty when it can.
inline std::string sampleUnderXUnavailable()
{
    if (!std::getenv("DISPLAY") || sourceDir().empty() || !haveXdotool())
        return "no X display, sources or xdotool";
    return "";
}

// The player's steps, given the watch over the game's log; it answers what
// it stopped at, empty when it did them all.
using SamplePlayer = std::function<std::string(const LogWatch&)>;

// The sample runs the start `start` (the tour unless a test chooses the
// adventure).
inline SampleUnderXRun runSampleUnderX(const SamplePlayer& play, const std::string& start = SAMPLE_TOUR)
{
    SampleUnderXRun run;
    TempDir dir;
    const FilePath game(builtGame());
    const std::string build = game.join(game.count() - 2);
    const std::string sample = dir.file("sample");
    if (buildSampleFolder(sourceDir(), build, sample, dir.file("build.txt")) != 0) {
        ADD_FAILURE() << "the sample did not build: " << dir.read("build.txt");
        return run;
    }
    chooseSampleStart(dir, "sample/game.ini", start);
    ScopedEnvironment environment;
    environment.gameProcess(dir.file("xdg"), dir.path(), nullptr).set("LIBGL_ALWAYS_SOFTWARE", "1");
    // The game's log, in the user folder of the game's title or of "Game"
    // when the title was not known yet when the log was opened.
    const auto readLog = [&dir] {
        std::string log;
        for (const char* folder : {"Game", "Bellmoray Demo  The Lighthouse"}) {
            const std::string path = dir.file(std::string("xdg/Bellmoray/") + folder + "/log/game.log");
            std::ifstream file(path, std::ios::binary);
            log += std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        }
        return log;
    };
    std::atomic<bool> running = true;
    const LogWatch watch(readLog, running);
    std::thread player([&] { run.stopped = play(watch); });
    run.status = platform::runProgram(sample + "/game", {}, dir.file("output.txt"));
    running = false;
    player.join();
    run.output = dir.read("output.txt");
    run.log = readLog();
    return run;
}

} // namespace kv::test
