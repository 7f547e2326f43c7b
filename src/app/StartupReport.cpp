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
    if (end == std::string::npos || end < begin)
        end = begin;
    return text.substr(begin, end - begin + 1);
}

} // namespace

void StartupReport::markStep(const Logger& log)
{
    stepStart_ = log.recordCount();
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
    if (errors.empty())
        line += "the game could not start";
    else if (errors.size() == 1 || errors.front() == errors.back())
        line += errors.back();
    else
        line += errors.back() + ": " + errors.front();
    // One line, whatever the messages held.
    for (char& c : line) {
        if (c == '\n' || c == '\r' || c == '\t')
            c = ' ';
    }
    if (log.filePath().empty())
        return line + ". No log was written.";
    return line + ". The log: " + log.filePath();
}

} // namespace kv
