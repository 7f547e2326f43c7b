/*
 * Turns the text of the rules file into a list of packages, each holding the rules written below
 * its header. loadResourceRules reads the lines and hands them to parseResourceRules, which strips
 * the markers and then either opens a new package or has parseRule and parseDestination fill one
 * Rule for the package opened last. The order of lines therefore matters. The first syntax error
 * is logged and stops the work, leaving the packages gathered so far in the output.
 */
#include "core/package/ResourceRules.h"

#include "core/log/Logger.h"
#include "core/stream/FileStream.h"
#include "core/util/TextLines.h"

namespace kv {
namespace {

constexpr size_t MAX_LINE = 1023;

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool onlyBlanks(const std::string& text)
{
    for (const char c : text) {
        if (!isBlank(c))
            return false;
    }
    return true;
}

// `expectation` says what was missing where, e.g. "symbol ']' at package
// definition end"; `number` names the line.
bool syntaxError(const char* expectation, int32_t number, const std::string& line)
{
    return logger().error("%i: Expected %s: \n--\n%s\n--\n", number, expectation, line.c_str());
}

// The destination after '>>': trimmed, brackets and leading '+' removed.
void parseDestination(const std::string& text, Rule& rule)
{
    // For " [+objects]" the trim leaves "[+objects]", the brackets come off and set the flag, and
    // the one '+' is counted, leaving "objects".
    size_t begin = 0;
    while (begin < text.size() && isBlank(text[begin]))
        ++begin;
    size_t end = text.size();
    while (end > begin && (isBlank(text[end - 1]) || text[end - 1] == '\r' || text[end - 1] == '\n'))
        --end;
    std::string destination = text.substr(begin, std::min(end - begin, Rule::MAX_DESTINATION));
    if (!destination.empty() && destination.front() == '[') {
        // An opening bracket without its partner at the end is no error: the text is kept whole,
        // without the flag and with a plus count of 0.
        if (destination.size() < 2 || destination.back() != ']') {
            rule.destination = destination;
            return;
        }
        destination = destination.substr(1, destination.size() - 2);
        rule.flags |= RULE_BRACKETED_DESTINATION;
    }
    size_t plus = 0;
    while (plus < destination.size() && destination[plus] == '+')
        ++plus;
    rule.destinationPlusCount = static_cast<int32_t>(plus);
    rule.destination = destination.substr(plus);
}

bool parseRule(const std::string& text, int32_t index, const std::string& line, Rule& rule)
{
    const size_t dot = text.find('.');
    if (dot == std::string::npos)
        return syntaxError("symbol '.' at package extension mask definition", index, line);

    // Walks back from the first dot: in "+models.mh4->.mx4 >> [+objects]" the dot is at 7 and the
    // mask begins at 1, giving "models" and one '+'.
    size_t maskBegin = dot;
    while (maskBegin > 0 && !isBlank(text[maskBegin - 1]) && text[maskBegin - 1] != '+')
        --maskBegin;
    // The mask keeps the characters nearest the dot.
    const size_t maskLength = dot - maskBegin;
    // One message is logged for each character that does not fit: a mask of 130 characters logs
    // three and loses its first three, and the rule is still accepted.
    for (size_t dropped = Rule::MAX_NAME; dropped < maskLength; ++dropped)
        logger().error("Can't add string to start : Out of pre-allocated buffer size");
    const size_t kept = std::min(maskLength, Rule::MAX_NAME);
    rule.mask = text.substr(dot - kept, kept);
    size_t plus = maskBegin;
    while (plus > 0 && text[plus - 1] == '+')
        --plus;
    rule.maskPlusCount = static_cast<int32_t>(maskBegin - plus);

    // The extension runs to the next blank, so a blank has to stand before '>>'.
    size_t extensionEnd = dot;
    while (extensionEnd < text.size() && !isBlank(text[extensionEnd]))
        ++extensionEnd;
    const std::string extension = text.substr(dot, std::min(extensionEnd - dot, Rule::MAX_NAME));
    // ".mh4->.mx4" has its arrow at 4, so the source is ".mh4" and the target ".mx4".
    const size_t arrow = extension.find("->", 1);
    if (arrow != std::string::npos) {
        rule.sourceExtension = extension.substr(0, arrow);
        rule.targetExtension = extension.substr(arrow + 2);
    } else {
        rule.sourceExtension = extension;
        rule.targetExtension = extension;
    }

    const size_t arrows = text.find(">>");
    if (arrows == std::string::npos)
        return syntaxError("symbol '>>' at package source definition", index, line);
    parseDestination(text.substr(arrows + 2), rule);
    return true;
}

} // namespace

bool parseResourceRules(const std::vector<std::string>& lines, std::vector<RulesPackage>& packages,
                        const std::vector<int32_t>& lineNumbers)
{
    packages.clear();
    for (size_t i = 0; i < lines.size(); ++i) {
        const int32_t index = i < lineNumbers.size() ? lineNumbers[i] : static_cast<int32_t>(i);
        const std::string line = lines[i].substr(0, MAX_LINE);
        // Skipped lines still use up an index, so the numbers in messages count them.
        if (onlyBlanks(line) || line[0] == '#')
            continue;
        std::string text = line;
        int32_t flags = 0;
        // The markers are read in this order only: after '~' a '-' becomes part of the mask. A
        // header may carry markers too, but they are dropped.
        if (!text.empty() && text[0] == '-') {
            flags |= RULE_DEBUG;
            text.erase(0, 1);
        }
        if (!text.empty() && text[0] == '~') {
            flags |= RULE_TILDE;
            text.erase(0, 1);
        }
        if (!text.empty() && text[0] == '[') {
            const size_t close = text.find(']');
            if (close == std::string::npos)
                return syntaxError("symbol ']' at package definition end", index, line);
            RulesPackage package;
            package.name = text.substr(1, std::min(close - 1, Rule::MAX_NAME));
            package.hasDollar = package.name.find('$') != std::string::npos;
            package.hasHash = package.name.find('#') != std::string::npos;
            packages.push_back(std::move(package));
            continue;
        }
        // A rule has no package to join before the first header.
        if (packages.empty())
            return syntaxError("package definition before the first rule", index, line);
        Rule rule;
        rule.flags = flags;
        rule.line = index;
        if (!parseRule(text, index, line, rule))
            return false;
        packages.back().rules.push_back(std::move(rule));
    }
    return true;
}

bool loadResourceRules(const std::string& path, std::vector<RulesPackage>& packages)
{
    // Cleared before the open, so a file that cannot be read leaves no packages from an earlier
    // call.
    packages.clear();
    const auto stream = FileStream::openRead(path);
    if (!stream)
        return logger().error("Expected game resources rules file at [%s]", path.c_str());
    TextLines text;
    if (readTextBlock(*stream, text) < 0)
        return logger().error("Expected game resources rules file at [%s]", path.c_str());
    return parseResourceRules(text.lines, packages);
}

} // namespace kv
