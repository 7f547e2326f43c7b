// The one line a player sees on the terminal when the game cannot start: the
// failing start-up step's closing message, the first error that step logged
// (its most precise reason) and where the whole log lies. Everything else
// goes to the log only.
//
// The start-up marks each step before it runs; the records logged since the
// mark are that step's.
#pragma once

#include <cstdint>
#include <string>

namespace kv {

class Logger;

class StartupReport {
public:
    // A step begins: what the log holds so far belongs to earlier steps.
    void markStep(const Logger& log);

    // "game: <closing message>: <first error>. The log: <path>", from the
    // errors of the current step; `program` names the executable. With no log
    // file the line says that no log was written.
    std::string failureLine(const Logger& log, const std::string& program) const;

private:
    int32_t stepStart_ = 0;
};

} // namespace kv
