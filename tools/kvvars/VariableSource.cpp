/*
 * Turns an indented text form into a tree of ScriptVariable cells and back. parseVariableSource
 * goes through the lines, finds each cell's parent from the indentation and hands the rest to
 * parseCell, which reads name, type and value in that order with a LineParser and appends the
 * cell. printVariableSource walks the tree and writes one line per cell by the same rules. Text is
 * UTF-8 in the source and UTF-16 in between; names and plain strings are stored in the 8-bit code
 * page, wide strings as UTF-16. Parsing stops at the first bad line.
 */
#include "VariableSource.h"

#include "core/util/TextEncoding.h"
#include "core/variables/ScriptVariable.h"

#include <charconv>
#include <cstdio>
#include <vector>

namespace kv {
namespace {

// UTF-8 <-> UTF-16, strict: overlong forms, surrogate code points and values
// above U+10FFFF are refused.
bool decodeUtf8(std::string_view text, std::u16string& out)
{
    // Appends to `out` without clearing it, which the quoted reader relies on to join its pieces.
    // On failure the characters decoded so far stay in it.
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        uint32_t point = 0;
        size_t extra = 0;
        // The leading one bits of the first byte tell how many bytes follow. A continuation byte
        // (0x80 to 0xBF) in this place matches no case and is refused.
        if (lead < 0x80) {
            point = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            point = lead & 0x1Fu;
            extra = 1;
        } else if ((lead & 0xF0) == 0xE0) {
            point = lead & 0x0Fu;
            extra = 2;
        } else if ((lead & 0xF8) == 0xF0) {
            point = lead & 0x07u;
            extra = 3;
        } else {
            return false;
        }
        // The last byte of the sequence must lie inside the text: E2 82 at the very end needs
        // index 2 of 2 bytes and is refused.
        if (i + extra >= text.size() && extra > 0)
            return false;
        for (size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            // Six bits from each following byte: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
            point = (point << 6) | (next & 0x3Fu);
        }
        // The smallest code point that needs this many extra bytes. C0 80 decodes to 0, below
        // 0x80, and is refused as overlong.
        static constexpr uint32_t MIN_POINT[4] = {0, 0x80, 0x800, 0x10000};
        if (point < MIN_POINT[extra] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
            return false;
        // Beyond 16 bits a surrogate pair is needed: U+1F600 less 0x10000 is 0xF600, which gives
        // D83D and DE00.
        if (point >= 0x10000) {
            point -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (point >> 10));
            out += static_cast<char16_t>(0xDC00 + (point & 0x3FF));
        } else {
            out += static_cast<char16_t>(point);
        }
        i += extra + 1;
    }
    return true;
}

// Does not check its input: callers keep surrogates and values above 0x10FFFF away from it, since
// decodeUtf8 would refuse what it wrote for them. U+00E9 becomes C3 A9.
void appendUtf8(uint32_t point, std::string& out)
{
    if (point < 0x80) {
        out += static_cast<char>(point);
    } else if (point < 0x800) {
        out += static_cast<char>(0xC0 | (point >> 6));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
        out += static_cast<char>(0xE0 | (point >> 12));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (point >> 18));
        out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    }
}

// UTF-16 as 8-bit text of the configured code page; false when a unit has
// no place in it.
bool toCodePage(const std::u16string& wide, std::string& out)
{
    // Converts there and back and compares, so a character that was replaced by a similar one or a
    // question mark shows up as a difference. Empty text skips the conversions.
    out = wide.empty() ? std::string() : wideToMultiByte(wide);
    return (out.empty() ? std::u16string() : multiByteToWide(out)) == wide;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Bytes of 0x80 and above pass, so names with non-ASCII letters need no quotes; without the cast
// they would be negative where char is signed, and fail. printCell asks the same function whether
// a name can go unquoted, which keeps reader and writer in step.
bool isBareNameChar(char c)
{
    return !isBlank(c) && c != '"' && c != '#' && static_cast<unsigned char>(c) >= 0x20 && c != 0x7F;
}

// The value 0 to 15, or -1, which the escape reader also uses for the end of the line.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// One line being taken apart; every method reports into `error`.
class LineParser {
public:
    // Keeps a view of the line and a reference to the error text, so both must outlive the parser.
    LineParser(std::string_view line, std::string& error) : line_(line), error_(error) {}

    size_t position() const { return pos_; }
    void skipBlanks()
    {
        while (pos_ < line_.size() && isBlank(line_[pos_]))
            ++pos_;
    }
    // A comment counts as the end, so "#" may follow a complete cell. Moves past blanks as a side
    // effect.
    bool atEnd()
    {
        skipBlanks();
        return pos_ >= line_.size() || line_[pos_] == '#';
    }

    // A bare word or a quoted text, as UTF-16.
    bool name(std::u16string& out)
    {
        // Does not skip blanks itself: the caller has already removed the indentation. A name that
        // is empty or holds a blank, a quote, "#" or a control character has to be quoted. In a
        // bare name a backslash is an ordinary character.
        if (pos_ < line_.size() && line_[pos_] == '"')
            return quoted(out);
        const size_t start = pos_;
        while (pos_ < line_.size() && isBareNameChar(line_[pos_]))
            ++pos_;
        if (pos_ == start)
            return fail("a name is missing");
        if (!decodeUtf8(line_.substr(start, pos_ - start), out))
            return fail("the name is not valid UTF-8");
        return true;
    }

    // A run of characters up to a blank or a comment.
    std::string_view word()
    {
        // Gives an empty view at the end of the line or before a comment, which callers must treat
        // as a missing word. Quotes do not end a word.
        skipBlanks();
        const size_t start = pos_;
        while (pos_ < line_.size() && !isBlank(line_[pos_]) && line_[pos_] != '#')
            ++pos_;
        return line_.substr(start, pos_ - start);
    }

    bool quoted(std::u16string& out)
    {
        skipBlanks();
        if (pos_ >= line_.size() || line_[pos_] != '"')
            return fail("a quoted text is expected");
        ++pos_;
        // Start of the plain characters not yet decoded. They are decoded as one piece at the next
        // quote or backslash, so a multi-byte character is never split; its bytes are all 0x80 or
        // above and can't be mistaken for either sign.
        size_t run = pos_;
        for (;;) {
            if (pos_ >= line_.size())
                return fail("the quoted text does not end");
            const char c = line_[pos_];
            if (c != '"' && c != '\\') {
                ++pos_;
                continue;
            }
            if (!decodeUtf8(line_.substr(run, pos_ - run), out))
                return fail("the text is not valid UTF-8");
            ++pos_;
            if (c == '"')
                return true;
            if (!escape(out))
                return false;
            run = pos_;
        }
    }

    // The result is false in every case, so that callers can report and return in one statement.
    bool fail(const std::string& message)
    {
        error_ = message;
        return false;
    }

private:
    // After a backslash: \\ \" \n \r \t, \xHH (U+00HH) or \uHHHH (one UTF-16 unit).
    bool escape(std::u16string& out)
    {
        if (pos_ >= line_.size())
            return fail("the quoted text does not end");
        const char c = line_[pos_++];
        switch (c) {
        case '\\': out += u'\\'; return true;
        case '"': out += u'"'; return true;
        case 'n': out += u'\n'; return true;
        case 'r': out += u'\r'; return true;
        case 't': out += u'\t'; return true;
        case 'x':
        case 'u': {
            // Exactly this many digits are read, so "\x41B" is the letter A followed by a plain B.
            const size_t digits = c == 'x' ? 2 : 4;
            uint32_t unit = 0;
            for (size_t k = 0; k < digits; ++k) {
                const int value = pos_ < line_.size() ? hexValue(line_[pos_]) : -1;
                if (value < 0)
                    return fail(std::string("\\") + c + " needs " + std::to_string(digits) + " hexadecimal digits");
                unit = unit * 16 + static_cast<uint32_t>(value);
                ++pos_;
            }
            out += static_cast<char16_t>(unit);
            return true;
        }
        default: return fail(std::string("unknown escape \\") + c);
        }
    }

    std::string_view line_;
    std::string& error_;
    // Byte index of the next unread character. The methods continue from where the one before them
    // stopped.
    size_t pos_ = 0;
};

// Parses one line (without its indentation) into a new child of `parent`.
bool parseCell(std::string_view text, ScriptVariable& parent, ScriptVariable*& made, std::string& error)
{
    // Name and type are settled before the cell is appended, so a mistake in either adds nothing
    // to `parent`. A mistake in the value leaves the new cell attached.
    LineParser line(text, error);
    std::u16string wideName;
    std::string name;
    if (!line.name(wideName))
        return false;
    if (!toCodePage(wideName, name))
        return line.fail("the name has characters the 8-bit code page cannot hold");
    // Counts bytes after the conversion to the code page, not the bytes of the UTF-8 source.
    if (name.size() > ScriptVariable::MAX_NAME)
        return line.fail("the name is longer than 63 bytes");
    // An escape such as \x00 in a quoted name can bring one in.
    if (name.find('\0') != std::string::npos)
        return line.fail("the name holds a NUL character");

    const std::string typeName(line.word());
    if (typeName.empty())
        return line.fail("a type is missing");
    const int32_t type = variableTypeFromName(typeName.c_str());
    if (type < 0)
        return line.fail("unknown type '" + typeName + "'");

    ScriptVariable& cell = parent.appendChild(name, type);
    // Set before the value is read; the caller uses it only when the whole line succeeds.
    made = &cell;
    // A type without a case here takes no value, and the check after the switch then refuses
    // anything but a comment.
    switch (type) {
    case VARIABLE_BOOLEAN: {
        const std::string_view value = line.word();
        if (value != "true" && value != "false")
            return line.fail("a boolean is true or false");
        cell.setBool(value == "true");
        break;
    }
    case VARIABLE_NUMBER: {
        const std::string_view value = line.word();
        float number = 0.0f;
        const auto result = std::from_chars(value.data(), value.data() + value.size(), number);
        // The number must fill the word: "1.5x" leaves a rest, "+1" is not accepted by from_chars,
        // and "1e99" is out of a float's range. The decimal sign is a point whatever the locale.
        if (value.empty() || result.ec != std::errc() || result.ptr != value.data() + value.size())
            return line.fail("'" + std::string(value) + "' is not a number");
        cell.setNumber(number);
        break;
    }
    case VARIABLE_STRING:
    case VARIABLE_WSTRING: {
        std::u16string value;
        if (!line.quoted(value))
            return false;
        if (type == VARIABLE_WSTRING) {
            // Counts UTF-16 units, so a character beyond U+FFFF takes two. The plain string below
            // is measured in code page bytes instead.
            if (value.size() > 65535)
                return line.fail("the text is longer than 65,535 units");
            cell.setWideText(value);
            break;
        }
        std::string bytes;
        if (!toCodePage(value, bytes))
            return line.fail("the text has characters the 8-bit code page cannot hold");
        if (bytes.size() > 65535)
            return line.fail("the text is longer than 65,535 bytes");
        cell.setText(bytes);
        break;
    }
    default: break;
    }
    if (!line.atEnd())
        return line.fail("unexpected text after the value");
    return true;
}

// Quotes a text for the source form: printable ASCII as it is, other
// characters as UTF-8, controls and lone surrogates as escapes.
void appendQuoted(const std::u16string& text, std::string& out)
{
    out += '"';
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        char escaped[8];
        // The `continue` in these cases goes on with the next unit of the outer loop, past the
        // general handling below.
        switch (unit) {
        case u'\\': out += "\\\\"; continue;
        case u'"': out += "\\\""; continue;
        case u'\n': out += "\\n"; continue;
        case u'\r': out += "\\r"; continue;
        case u'\t': out += "\\t"; continue;
        default: break;
        }
        if (unit < 0x20 || unit == 0x7F) {
            std::snprintf(escaped, sizeof(escaped), "\\x%02X", static_cast<unsigned>(unit));
            out += escaped;
        } else if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
                   text[i + 1] <= 0xDFFF) {
            // Joins the pair into one code point, the reverse of the split in decodeUtf8: D83D and
            // DE00 give 0x1F600. The low half is then skipped, as it has been written already.
            appendUtf8(0x10000 + ((static_cast<uint32_t>(unit) - 0xD800) << 10) + (text[i + 1] - 0xDC00u), out);
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            // A half without its partner has to be an escape, because decodeUtf8 refuses
            // surrogates.
            std::snprintf(escaped, sizeof(escaped), "\\u%04X", static_cast<unsigned>(unit));
            out += escaped;
        } else {
            appendUtf8(unit, out);
        }
    }
    out += '"';
}

std::u16string fromCodePage(const std::string& text)
{
    return text.empty() ? std::u16string() : multiByteToWide(text);
}

// Writes the cell's line and then its children one level deeper, so each child follows its parent
// as the parser expects. Two spaces a level is the step the parser divides by.
void printCell(const ScriptVariable& cell, int32_t level, std::string& out)
{
    out.append(static_cast<size_t>(level) * 2, ' ');
    const std::u16string name = fromCodePage(cell.name());
    // An empty name is written as "" because the parser wants at least one character in a bare
    // one.
    bool bare = !name.empty();
    for (const char16_t unit : name)
        bare = bare && (unit >= 0x80 || isBareNameChar(static_cast<char>(unit)));
    if (bare) {
        for (const char16_t unit : name)
            appendUtf8(unit, out); // names come from an 8-bit code page: no surrogates
    } else {
        appendQuoted(name, out);
    }
    out += ' ';
    out += variableTypeName(cell.type());
    switch (cell.type()) {
    case VARIABLE_BOOLEAN: out += cell.boolean() ? " true" : " false"; break;
    case VARIABLE_NUMBER: {
        char number[64];
        // to_chars picks the shortest digits that read back as the same float, so 0.1f is written
        // as 0.1 and nothing is lost on the way.
        const auto result = std::to_chars(number, number + sizeof(number), cell.number());
        out += ' ';
        out.append(number, result.ptr);
        break;
    }
    case VARIABLE_STRING:
        out += ' ';
        appendQuoted(fromCodePage(cell.text()), out);
        break;
    case VARIABLE_WSTRING:
        out += ' ';
        appendQuoted(cell.wideText(), out);
        break;
    default: break;
    }
    out += '\n';
    for (int32_t i = 0; i < cell.childCount(); ++i)
        printCell(*cell.childAt(i), level + 1, out);
}

} // namespace

// Adds to whatever `root` already holds. After a failure the cells of the earlier lines remain in
// the tree, and `error` names the line and the reason.
bool parseVariableSource(std::string_view text, ScriptVariable& root, VariableSourceError& error)
{
    // The last cell made at each level; a line may nest one level below the
    // line above it.
    std::vector<ScriptVariable*> lastAtLevel;
    int32_t lineNumber = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        // Blank and comment lines count too, so the reported number matches the one an editor
        // shows.
        ++lineNumber;
        // Accepts files with CRLF line ends; the carriage return would otherwise become part of
        // the last word.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);

        size_t indent = 0;
        while (indent < line.size() && isBlank(line[indent]))
            ++indent;
        const std::string_view content = line.substr(indent);
        // Skipped before the indentation is checked, so comments may be indented in any way and do
        // not affect nesting.
        if (content.empty() || content.front() == '#')
            continue;
        error.line = lineNumber;
        // Only the indentation is checked: between name, type and value a tab is as good as a
        // space.
        if (line.substr(0, indent).find('\t') != std::string_view::npos) {
            error.message = "tabs are not allowed in the indentation";
            return false;
        }
        if (indent % 2 != 0) {
            error.message = "the indentation is not a multiple of two spaces";
            return false;
        }
        const size_t level = indent / 2;
        // lastAtLevel holds one entry for each level open so far, so its size is the deepest level
        // allowed. It starts empty, which forces the first cell to level 0; after a cell at level
        // 0 the next may be at 0 or 1.
        if (level > lastAtLevel.size()) {
            error.message = "the line is indented more than one level below the line above";
            return false;
        }
        // The root takes one level of the depth itself, so cells get one less than MAX_DEPTH.
        if (level + 1 >= static_cast<size_t>(ScriptVariable::MAX_DEPTH)) {
            error.message = "the tree is deeper than " + std::to_string(ScriptVariable::MAX_DEPTH - 1) + " levels";
            return false;
        }
        ScriptVariable& parent = level == 0 ? root : *lastAtLevel[level - 1];
        ScriptVariable* made = nullptr;
        if (!parseCell(content, parent, made, error.message))
            return false;
        // Closes this level and everything deeper before the new cell is entered. After cells at
        // levels 0, 1 and 2, a line at level 1 keeps just the first entry. What remains is the new
        // cell's chain of ancestors, so no pointer to an earlier sibling is used again.
        lastAtLevel.resize(level);
        lastAtLevel.push_back(made);
    }
    // Each line with a cell set error.line, so a successful run has to clear it.
    error = {};
    return true;
}

// The root has no line of its own: its children are printed at level 0, the level at which the
// parser attaches cells to the root it is given.
std::string printVariableSource(const ScriptVariable& root)
{
    std::string out;
    for (int32_t i = 0; i < root.childCount(); ++i)
        printCell(*root.childAt(i), 0, out);
    return out;
}

} // namespace kv
