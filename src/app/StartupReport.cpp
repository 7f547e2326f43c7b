/*
 * Turns log records into single lines of text for the player. markStep stores a position in the
 * log, and failureLine later scans from there to the end, so it must follow the mark of the step
 * it reports. The static functions ignore that mark. Messages pass through clause before they are
 * joined, and finished closes the line.
 */
#include "app/StartupReport.h"

#include "core/log/Logger.h"

#include <vector>

namespace kv {
namespace {

bool isError(const LogRecord& record)
{
    return record.kind == LOG_ERROR || record.kind == LOG_SYSERROR;
}

// Without the blanks around it and the full stop at its end, so that two
// messages join into one sentence.
std::string clause(const std::string& text)
{
    const size_t begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos)
        return "";
    size_t end = text.find_last_not_of(" \t\r\n.");
    // Text made only of full stops and blanks keeps its first full stop: " .. " gives ".".
    if (end == std::string::npos || end < begin)
        end = begin;
    return text.substr(begin, end - begin + 1);
}

// One line, whatever the messages held, and where the log lies.
std::string finished(std::string line, const Logger& log)
{
    // Runs before the path is appended, so the path is told unchanged.
    for (char& c : line) {
        if (c == '\n' || c == '\r' || c == '\t')
            c = ' ';
    }
    if (log.filePath().empty())
        return line + ". No log was written.";
    return line + ". The log: " + log.filePath();
}

} // namespace

void StartupReport::markStep(const Logger& log)
{
    stepStart_ = log.recordCount();
    // Otherwise a reason noted in an earlier step would be told for this one.
    reason_.clear();
}

std::string StartupReport::failureLine(const Logger& log, const std::string& program) const
{
    std::vector<std::string> errors;
    for (int32_t i = stepStart_; i < log.recordCount(); ++i) {
        const LogRecord record = log.record(i);
        if (isError(record) && !clause(record.text).empty())
            errors.push_back(clause(record.text));
    }
    std::string line = program + ": ";
    // With errors A, B, C the line reads "C: A" and B is dropped; equal first and last texts are
    // told once.
    if (errors.empty())
        line += "the game could not start";
    else if (errors.size() == 1 || errors.front() == errors.back())
        line += errors.back();
    else
        line += errors.back() + ": " + errors.front();
    const std::string reason = clause(reason_);
    // A reason already contained in the line is not repeated.
    if (!reason.empty() && line.find(reason) == std::string::npos)
        line += ": " + reason;
    return finished(line, log);
}

std::string StartupReport::reasonLine(const Logger& log, const std::string& program, const std::string& what,
                                      const std::string& reason)
{
    std::string line = program + ": " + clause(what);
    if (!clause(reason).empty())
        line += ": " + clause(reason);
    return finished(line, log);
}

std::string StartupReport::errorSummary(const Logger& log)
{
    const int32_t errors = log.errorCount();
    if (errors == 0 || log.filePath().empty())
        return "";
    return std::to_string(errors) + (errors == 1 ? " error" : " errors") + " logged, see " + log.filePath();
}

} // namespace kv
