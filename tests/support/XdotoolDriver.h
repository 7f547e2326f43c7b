// Sending input to a game's window on a real X display with xdotool. The
// window is the display's one visible window; a command that finds no window
// yet (the game is still mapping it) is tried again, for a generous while.
#pragma once

#include "platform/process/Process.h"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace kv::test {

inline bool haveXdotool()
{
    return platform::runProgram("/usr/bin/xdotool", {"version"}) == 0;
}

// Runs xdotool on the window: `actions` follow "search ... %1", so they name
// the window as %1. True once a run succeeded.
inline bool xdotoolOnTheWindow(const std::vector<std::string>& actions)
{
    std::vector<std::string> command = {"search", "--onlyvisible", "--name", "."};
    command.insert(command.end(), actions.begin(), actions.end());
    for (int attempt = 0; attempt < 600; ++attempt) {
        if (platform::runProgram("/usr/bin/xdotool", command) == 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

} // namespace kv::test
