/*
 * Reads statements line by line into a local package, then sorts the labels, refuses duplicates
 * and only then hands them to the caller. Each statement is read by moving one position through
 * its line, so the order of the reads is the grammar. A phrase joins the latest label and a
 * command the latest phrase of that label, so the order of lines carries the structure. Checks
 * yield a problem text, empty for success, and the loop puts the line number in front.
 */
#include "kvdlg/DialogSource.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <sstream>

namespace kv::tools {

namespace {

bool isDialogBlank(char c)
{
    // getline removes only the line feed, so counting the carriage return as blank makes CR LF
    // sources read like LF ones.
    return c == ' ' || c == '\t' || c == '\r';
}

// The next blank-separated word from `at`, which moves past it.
std::string nextDialogWord(const std::string& line, size_t& at)
{
    while (at < line.size() && isDialogBlank(line[at]))
        ++at;
    const size_t start = at;
    while (at < line.size() && !isDialogBlank(line[at]))
        ++at;
    // Empty when only blanks were left, which callers take as a missing word.
    return line.substr(start, at - start);
}

// Takes the position by value, so the caller's own does not move. Blanks are trimmed at both ends
// and kept inside.
std::string restOfDialogLine(const std::string& line, size_t at)
{
    while (at < line.size() && isDialogBlank(line[at]))
        ++at;
    size_t end = line.size();
    while (end > at && isDialogBlank(line[end - 1]))
        --end;
    return line.substr(at, end - at);
}

bool parseDialogNumber(const std::string& word, float& value)
{
    const char* const end = word.data() + word.size();
    const auto [stop, error] = std::from_chars(word.data(), end, value);
    // The whole word must be used up: "1.5s" stops at the "s" and is refused. from_chars ignores
    // the locale, so the decimal sign is always a point.
    return !word.empty() && error == std::errc() && stop == end;
}

std::string lowerCaseLabel(std::string text)
{
    // The lambda takes an unsigned char because tolower is undefined for negative values, which a
    // plain char can hold for bytes above 127.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string parseDialogCommand(const std::string& line, size_t at, DialogCommand& command)
{
    const std::string delay = nextDialogWord(line, at);
    const std::string kind = nextDialogWord(line, at);
    const std::string object = nextDialogWord(line, at);
    if (!parseDialogNumber(delay, command.delay))
        return "a command's delay must be a number, not [" + delay + "]";
    command.kind = dialogCommandKindOf(kind);
    if (command.kind == DIALOG_COMMAND_INVALID)
        return "unknown command kind [" + kind + "]";
    if (object.empty())
        return "a command needs an object (\"-\" for none)";
    command.object = object == "-" ? std::string() : object;
    if (command.object.size() > DialogCommand::MAX_OBJECT)
        return "object name longer than 127 characters";
    command.text = restOfDialogLine(line, at);
    return {};
}

} // namespace

std::string dialogFromSource(const std::string& text, KvDialogData& out)
{
    KvDialogData data;
    std::istringstream lines(text);
    std::string line;
    int32_t number = 0;
    while (std::getline(lines, line)) {
        ++number;
        size_t at = 0;
        const std::string keyword = nextDialogWord(line, at);
        std::string problem;
        // Only a # that begins the first word makes a comment; later in a line it is ordinary
        // text.
        if (keyword.empty() || keyword[0] == '#')
            continue;
        if (keyword == "label") {
            DialogLabel label;
            label.name = lowerCaseLabel(restOfDialogLine(line, at));
            if (label.name.empty() || label.name.size() > DialogLabel::MAX_NAME)
                problem = "a label needs a name of 1 to 127 characters";
            else
                data.labels.push_back(std::move(label));
        } else if (keyword == "phrase") {
            DialogPhrase phrase;
            phrase.id = nextDialogWord(line, at);
            const std::string delay = nextDialogWord(line, at);
            // This test has to come before the others, as back() in the last branch needs at least
            // one label. Commands below guard their label and phrase in the same way.
            if (data.labels.empty())
                problem = "a phrase needs a label above it";
            else if (phrase.id.empty() || phrase.id.size() > DialogPhrase::MAX_ID)
                problem = "a phrase needs an id of 1 to 127 characters";
            else if (!parseDialogNumber(delay, phrase.delay) || !restOfDialogLine(line, at).empty())
                problem = "a phrase needs one number for its delay after its id";
            else
                data.labels.back().phrases.push_back(std::move(phrase));
        } else if (keyword == "command" || keyword == "skip") {
            DialogCommand command;
            if (data.labels.empty() || data.labels.back().phrases.empty())
                problem = "a command needs a phrase above it";
            else
                problem = parseDialogCommand(line, at, command);
            if (problem.empty()) {
                DialogPhrase& phrase = data.labels.back().phrases.back();
                (keyword == "skip" ? phrase.skip : phrase.commands).push_back(std::move(command));
            }
        } else {
            problem = "unknown statement [" + keyword + "]";
        }
        if (!problem.empty())
            return "line " + std::to_string(number) + ": " + problem;
    }
    // Names are lower-cased by now, so "Intro" and "INTRO" are equal and end up side by side. That
    // is why comparing neighbours is enough to find each duplicate.
    std::stable_sort(data.labels.begin(), data.labels.end(),
                     [](const DialogLabel& a, const DialogLabel& b) { return a.name < b.name; });
    for (size_t i = 1; i < data.labels.size(); ++i)
        if (data.labels[i].name == data.labels[i - 1].name)
            return "label [" + data.labels[i].name + "] given twice";
    // Only the labels are replaced, and only on success; after a problem the caller's package is
    // unchanged.
    out.labels = std::move(data.labels);
    return {};
}

} // namespace kv::tools
