// Every folder and file name the program uses, as 132 numbered text slots.
//
// Slots 0 to 40 are set: the executable's location, the data root, the
// user's application-data folder, the game title, the languages, and names
// that other parts set while they work (save name, package number). Slots 41
// to 131 are derived from them by a fixed rule each, and every change of a set
// slot derives them all again, so a derived slot always matches. Every part
// asks the table for a slot instead of building paths itself.
//
// Paths are joined with '/'; texts from data files may use '\' as well. A slot
// holds at most 1,023 characters, a path component at most 127.
#pragma once

#include "core/log/Logger.h"
#include "core/path/PathSlot.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace kv {

class FilePath;

enum LaunchMode : int32_t {
    LAUNCH_GAME = 11,
    LAUNCH_NO_EXECUTABLE = 19,
};

// Where the process stands; empty fields are asked from the system. Tests
// give their own.
struct PathStartup {
    std::string executablePath;
    std::string applicationData;
    // Also logs the run-time root (the resource-log debug flag).
    bool resourceLog = false;
};

class PathTable {
public:
    static constexpr size_t SLOT_CAPACITY = 1023;
    static constexpr int32_t SLOT_COUNT = PATH_SLOT_COUNT;
    // Saved games are named by the save name with this extension in place of
    // its own.
    static constexpr const char* SAVE_EXTENSION = ".jpg";

    PathTable();

    // Fills the set slots from the executable's location and the system's
    // folders. LAUNCH_NO_EXECUTABLE when the executable's path cannot be had.
    LaunchMode initialize(const PathStartup& startup = {});

    // Stores at most 1,023 characters, then derives. Out-of-range slots and
    // derived slots are refused with a logged error.
    void set(int32_t slot, const std::string& text);
    void setf(int32_t slot, const char* format, ...) KV_PRINTF_FORMAT(3, 4);
    void setFromPath(int32_t slot, const FilePath& path);
    // Recomputes slots 41 to 131 in increasing order.
    void derive();

    // Never fails: an unknown slot reads as "".
    const std::string& get(int32_t slot) const;

private:
    void store(int32_t slot, const std::string& text);
    std::array<std::string, SLOT_COUNT> slots_;
};

// Replaces every %NAME% by the environment variable NAME ("" when unset). An
// unmatched '%' ends the expansion; an inserted value is never expanded again.
std::string expandEnvironment(const std::string& text);
// The same with another source of variables.
using VariableLookup = std::function<std::optional<std::string>(const std::string&)>;
std::string expandEnvironment(const std::string& text, const VariableLookup& lookup);

} // namespace kv
