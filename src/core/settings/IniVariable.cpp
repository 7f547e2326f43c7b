/*
 * Holds one setting as text and turns it into a string, number, switch or table index when asked,
 * using the caller's default while there is no value. The value setters do nothing on a locked
 * key, while comments can change regardless of the lock. Comment text passes through commentLines,
 * which gives it the form the INI reader skips over as comments.
 */
#include "core/settings/IniVariable.h"

#include "core/util/StringUtils.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace kv {
namespace {

constexpr size_t COMMENT_BUFFER = 2048;

// Changes only A to Z, so the result does not depend on the locale and other bytes stay as they
// are. Text beyond maxLength is dropped before any comparison.
std::string lowerAscii(const std::string& text, size_t maxLength)
{
    std::string lower = text.substr(0, maxLength);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

// At most capacity - 1 characters.
__attribute__((format(printf, 2, 0))) std::string formatText(size_t capacity, const char* format, va_list arguments)
{
    std::vector<char> buffer(capacity, '\0');
    vsnprintf(buffer.data(), buffer.size(), format, arguments);
    return buffer.data();
}

// The whole formatted text, however long.
__attribute__((format(printf, 1, 0))) std::string formatWhole(const char* format, va_list arguments)
{
    // vsnprintf uses up the list it is given, so measuring runs on a copy and the original stays
    // fit for the real formatting.
    va_list measuring;
    va_copy(measuring, arguments);
    const int length = vsnprintf(nullptr, 0, format, measuring);
    va_end(measuring);
    // Negative means a formatting error; both that and an empty result give an empty string.
    if (length <= 0)
        return {};
    // One more for the ending null: 5 characters need a buffer of 6.
    return formatText(static_cast<size_t>(length) + 1, format, arguments);
}

std::string withoutLeadingBreaks(const std::string& text)
{
    const size_t first = text.find_first_not_of("\r\n");
    return first == std::string::npos ? std::string() : text.substr(first);
}

} // namespace

// Puts ';' before each line and ends each with CR LF: "a\nb" becomes ";a\r\n;b\r\n". A CR in the
// text is dropped, so CR LF input does not double it. Empty text still gives one line with a lone
// ';'.
std::string commentLines(const std::string& text)
{
    std::string lines = ";";
    for (const char c : text) {
        if (c == '\n')
            lines += "\r\n;";
        else if (c != '\r')
            lines += c;
    }
    lines += "\r\n";
    return lines;
}

// The result is true even when the default was used; unlike readFloat and readBool it does not
// tell whether out changed.
bool IniVariable::readText(std::string& out, const std::string& defaultText) const
{
    out = hasValue() ? value_ : defaultText;
    return true;
}

bool IniVariable::readFloat(float& out, float defaultValue) const
{
    // The caller's old value is kept for comparison, so out must be initialized before the call.
    const float before = out;
    out = hasValue() ? stringToFloat(value_) : defaultValue;
    return out != before;
}

bool IniVariable::readBool(bool& out, bool defaultValue) const
{
    const bool before = out;
    if (!hasValue()) {
        out = defaultValue;
    } else {
        const std::string word = lowerAscii(value_, 127);
        // Any other word, "1" included, reads as false; the default counts only when there is no
        // value.
        out = word == "yes" || word == "true" || word == "on" || word == "enable" || word == "use" || word == "ok";
    }
    return out != before;
}

// Looks the value, or the default's name when there is none, up in the table without regard to
// case, and gives the index both in out and as the result. Without a match it logs an error and
// gives defaultIndex, which may lie outside the table.
int32_t IniVariable::asEnum(int32_t& out, int32_t defaultIndex, const char* const* names, int32_t nameCount) const
{
    const bool defaultInTable = names && defaultIndex >= 0 && defaultIndex < nameCount;
    std::string text;
    if (hasValue())
        text = value_;
    else if (defaultInTable && names[defaultIndex])
        text = names[defaultIndex];
    const std::string word = lowerAscii(text, 1023);
    for (int32_t i = 0; names && i < nameCount; ++i) {
        // Null entries are skipped but keep their place, so later indices do not shift.
        if (names[i] && word == lowerAscii(names[i], 127)) {
            out = i;
            return out;
        }
    }
    logger().error("Invalid enum value in INI variable [%s]: %s", name_.c_str(), text.c_str());
    out = defaultIndex;
    return out;
}

void IniVariable::setValue(const std::string& text)
{
    if (!locked_)
        value_ = text;
}

void IniVariable::setBool(bool value)
{
    // readBool compares in lower case, so "YES" reads back as true, and "NO" as false like any
    // word not in its list.
    setValue(value ? "YES" : "NO");
}

void IniVariable::formatValue(const char* format, ...)
{
    if (locked_ || !format)
        return;
    va_list arguments;
    va_start(arguments, format);
    // Formatted at full length, unlike comments, which are cut to 2047 characters.
    value_ = formatWhole(format, arguments);
    va_end(arguments);
}

void IniVariable::addComment(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const std::string lines = commentLines(formatText(COMMENT_BUFFER, format, arguments));
    va_end(arguments);
    // The new lines go in front; breaks at the start of the old comment are removed so that no
    // blank line splits the two.
    comment_ = lines + withoutLeadingBreaks(comment_);
}

void IniVariable::appendComment(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    comment_ += commentLines(formatText(COMMENT_BUFFER, format, arguments));
    va_end(arguments);
}

void IniVariable::setComment(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    comment_ = commentLines(formatText(COMMENT_BUFFER, format, arguments));
    va_end(arguments);
}

} // namespace kv
