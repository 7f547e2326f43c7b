// The lines a player sees on the terminal; everything else goes to the log
// only. A game that cannot start tells one line: the failing start-up
// step's closing message, the first error that step logged (its most
// precise reason, with a reason the step gave itself, such as Lua's own
// message for a script that does not load) and where the whole log lies. A
// start function that fails tells Lua's message the same way. A run that
// logged errors and told nothing else ends with their count and the log.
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
    // The step's own words on why it failed, told after its first error.
    void noteReason(const std::string& reason) { reason_ = reason; }

    // "game: <closing message>: <first error>[: <reason>]. The log: <path>",
    // from the errors of the current step; `program` names the executable.
    // With no log file the line says that no log was written.
    std::string failureLine(const Logger& log, const std::string& program) const;

    // "game: <what failed>: <reason>. The log: <path>".
    static std::string reasonLine(const Logger& log, const std::string& program, const std::string& what,
                                  const std::string& reason);

    // "N errors logged, see <path>" when the log's file holds errors; "" for
    // a clean run or a log without a file.
    static std::string errorSummary(const Logger& log);

private:
    int32_t stepStart_ = 0;
    std::string reason_;
};

} // namespace kv
