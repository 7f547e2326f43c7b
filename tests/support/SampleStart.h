// Which of the sample's two starts a built sample runs: the engine's tour
// (scripts/main.lua, which plays by itself and quits) or the adventure
// (scripts/adventure.lua, which waits at its title screen for a player). The
// shipped game.ini chooses the adventure; a test that runs the tour says so.
#pragma once

#include "support/TempDir.h"

#include <string>

namespace kv::test {

// The sample's tour, which the whole-run tests check.
inline constexpr const char* SAMPLE_TOUR = "tour";
// The adventure, the sample's start as it ships.
inline constexpr const char* SAMPLE_ADVENTURE = "adventure";

// Chooses the start in the built sample's game.ini (`settings`, a path in
// `dir`): a [script] section added at its end, whose key the settings'
// reader takes over the one before it. Lines added after this one win again.
inline void chooseSampleStart(const TempDir& dir, const std::string& settings, const std::string& start)
{
    dir.write(settings, dir.read(settings) + "\n[script]\nstart = " + start + "\n");
}

} // namespace kv::test
