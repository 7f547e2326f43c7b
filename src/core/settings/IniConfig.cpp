/*
 * Reads INI text into a tree of sections and keys, and writes the tree back as INI text. Reading
 * goes line by line, with the current section and the comment lines gathered so far carried from
 * one line to the next. Each key's lock decides whether a later read may change it and which of
 * the two kinds of output it belongs to. Two flags, of which a request leaves just one set, tell
 * saveIfDirty whether to write the user's file or read it back.
 */
#include "core/settings/IniConfig.h"

#include "core/file/FilePath.h"
#include "core/file/FileReplacement.h"
#include "core/path/PathTable.h"
#include "core/stream/FileStream.h"
#include "core/util/TextLines.h"
#include "platform/fs/FileSystem.h"

#include <algorithm>

namespace kv {
namespace {

// The '=' must stand within this many characters of the line's first non-blank one.
constexpr size_t MAX_KEY_TEXT = 1024;
// Longer values are cut, not refused; section names are cut here first and then to MAX_NAME.
constexpr size_t MAX_VALUE = 1023;

bool isLineBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string skipLeadingBlanks(const std::string& text)
{
    size_t first = 0;
    while (first < text.size() && isLineBlank(text[first]))
        ++first;
    return text.substr(first);
}

// Writes all of `text`; a short write counts as a failure, so a full disk is
// not reported as success.
int32_t writeAll(DataStream& stream, const std::string& text)
{
    if (text.empty())
        return 0;
    const auto length = static_cast<int32_t>(text.size());
    const int32_t written = stream.write(text.data(), length);
    // A short write becomes -1: 60 of 100 bytes written is a failure, while a negative result from
    // the stream is passed on as it is.
    return written == length ? written : (written < 0 ? written : -1);
}

// Comments read from a file sit in front of a key's comment, unless the key
// already carries them: reading setup.ini back after writing it must not
// double the help lines each time.
std::string mergeComment(const std::string& pending, const std::string& existing)
{
    if (pending.empty() || existing.find(pending) != std::string::npos)
        return existing;
    // An empty existing comment is found in any text, so a key without a comment simply takes the
    // pending one.
    if (pending.find(existing) != std::string::npos)
        return pending;
    return pending + existing;
}

} // namespace

IniCategory& IniConfig::category(const std::string& name)
{
    const std::string key = iniName(name);
    auto found = categories_.find(key);
    if (found == categories_.end())
        found = categories_.emplace(key, IniCategory(key)).first;
    return found->second;
}

const IniCategory* IniConfig::findCategory(const std::string& name) const
{
    const auto found = categories_.find(iniName(name));
    return found == categories_.end() ? nullptr : &found->second;
}

void IniConfig::requestWrite()
{
    // The two requests exclude each other: a reread after this would bring back the old file's
    // values, and a write after requestReread would overwrite the file that is to be read.
    writePending_ = true;
    rereadPending_ = false;
}

void IniConfig::requestReread()
{
    rereadPending_ = true;
    writePending_ = false;
}

int32_t IniConfig::readFile(const std::string& path, bool lock)
{
    logger().info("Read INI file from [%s]", path.c_str());
    const auto stream = FileStream::openRead(path);
    if (!stream) {
        logger().error("Can't read configuration file from  [%s]", path.c_str());
        return -1;
    }
    return parse(*stream, lock) < 0 ? -1 : 1;
}

int32_t IniConfig::writeFile(const std::string& path, bool writeLocked) const
{
    logger().info("Write INI file to [%s]", path.c_str());
    // A folder that cannot be made shows as the replacement failing below.
    (void)createPathDirectories(path);
    // The old file stays until the new one is complete and in place.
    int32_t result = -1;
    // The callback's answer tells replaceFile whether the new content is complete; the byte count
    // leaves through the captured result.
    const bool replaced = replaceFile(path, [&](DataStream& out) {
        result = write(out, writeLocked);
        return result >= 0;
    });
    // Checked apart from result, which may hold a good byte count even though putting the file in
    // place failed.
    if (!replaced) {
        logger().error("Can't write configuration file to [%s]", path.c_str());
        return -1;
    }
    return result;
}

int32_t IniConfig::parse(DataStream& stream, bool lock)
{
    TextLines text;
    if (readTextBlock(stream, text) < 0) {
        logger().error("Can't read configuration text");
        return -1;
    }
    // Null until the first section header, so keys before it are logged and skipped.
    IniCategory* current = nullptr;
    std::string pending;
    for (int32_t index = 0; index < text.count(); ++index)
        parseLine(text.lines[static_cast<size_t>(index)], index, lock, current, pending);
    // Bad lines do not change the result; only text that cannot be read as a whole gives -1 above.
    return 1;
}

// Handles one line: blank, comment, section header or key, in that order. It changes current and
// pending for the lines that follow. A malformed line returns before any key is made, and leaves
// pending for the next good key or section.
void IniConfig::parseLine(const std::string& line, int32_t index, bool lock, IniCategory*& current,
                          std::string& pending)
{
    const std::string text = skipLeadingBlanks(line);
    if (text.empty())
        return;
    if (text[0] == ';') {
        // Comment lines pile up in file order until a key or header takes them. Blank lines return
        // earlier without clearing them, so a gap between a comment and its key does no harm.
        pending += text + "\r\n";
        return;
    }
    if (text[0] == '[') {
        const size_t close = text.find(']');
        if (close == std::string::npos) {
            logger().error("INI file error: invalid category line %i:\"%s\"", index, line.c_str());
            return;
        }
        // The text between the brackets: in "[video]" the ']' is at 6, so 5 characters from
        // position 1. Anything after the ']' is ignored.
        const std::string name = text.substr(1, std::min(close - 1, MAX_VALUE));
        if (name.empty()) {
            // "[]" closes the current section; keys after it are refused until the next named
            // header.
            current = nullptr;
        } else {
            current = &category(name);
            // A section met again keeps its keys, but its comment is replaced, even by an empty
            // one.
            current->setCommentText(pending);
        }
        pending.clear();
        return;
    }
    if (!current) {
        logger().error("INI file error: expected category before line %i:\"%s\"", index, line.c_str());
        return;
    }
    const size_t equals = text.substr(0, MAX_KEY_TEXT).find('=');
    if (equals == std::string::npos) {
        logger().error("INI file error: expected variable value operator '='  at line %i:\"%s\"", index,
                       line.c_str());
        return;
    }
    // Takes off the blanks that align the '=': in "fps   = 60" the '=' is at 6 and the name ends
    // at 3.
    size_t nameEnd = equals;
    while (nameEnd > 0 && (text[nameEnd - 1] == ' ' || text[nameEnd - 1] == '\t'))
        --nameEnd;
    const std::string name = text.substr(0, nameEnd);
    // Uses findVariable because variable() would make the key.
    const IniVariable* existing = current->findVariable(name);
    if (!lock && existing && existing->locked()) {
        // The comment belonged to the skipped key; kept, it would move to the next one.
        pending.clear();
        return;
    }

    size_t valueStart = equals + 1;
    while (valueStart < text.size() && isLineBlank(text[valueStart]))
        ++valueStart;
    std::string value;
    if (valueStart < text.size() && text[valueStart] == '"') {
        // The first quote after the opening one ends the value, so a quote cannot be part of a
        // quoted value. The rest of the line is ignored.
        const size_t closing = text.find('"', valueStart + 1);
        if (closing == std::string::npos) {
            logger().error("INI file error: expected variable value end braced [\"] at line %i:\"%s\"", index,
                           line.c_str());
            return;
        }
        value = text.substr(valueStart + 1, std::min(closing - valueStart - 1, MAX_VALUE));
    } else {
        // Without quotes the value ends at the first space or tab: "mode = fast now" gives "fast".
        // When no blank follows, find_first_of gives npos and min turns that into the line's end.
        const size_t valueEnd = std::min(text.find_first_of(" \t", valueStart), text.size());
        value = text.substr(valueStart, std::min(valueEnd - valueStart, MAX_VALUE));
    }

    IniVariable& variable = current->variable(name);
    // Taken before lock() below; asked afterwards, it would hold for every key read with lock, and
    // none of them would get its comment.
    const bool wasLocked = variable.locked();
    // A locking read must also replace values locked by an earlier file, which setValue would
    // leave alone. This is how user.ini overrides game.ini.
    if (lock) {
        variable.storeValue(value);
        variable.lock();
    } else {
        variable.setValue(value);
    }
    // A key that was locked before this line keeps the comment it had, even when its value is
    // replaced.
    if (!wasLocked)
        variable.setCommentText(mergeComment(pending, variable.comment()));
    pending.clear();
}

int32_t IniConfig::write(DataStream& stream, bool writeLocked) const
{
    int32_t total = 0;
    auto put = [&stream, &total](const std::string& text) {
        const int32_t result = writeAll(stream, text);
        if (result < 0) {
            // The failure overwrites the byte count, so the callers' plain "return total" hands
            // back the negative result.
            total = result;
            return false;
        }
        total += result;
        return true;
    };
    for (const auto& [sectionName, section] : categories_) {
        const auto& variables = section.variables();
        // Leaves out a section, header and comment included, when none of its keys has the wanted
        // lock state.
        const bool anyWritten = std::any_of(variables.begin(), variables.end(),
                                            [writeLocked](const auto& item) { return item.second.locked() == writeLocked; });
        if (!anyWritten)
            continue;
        if (!section.comment().empty() && !put("\r\n" + section.comment()))
            return total;
        if (!put("[" + sectionName + "]\r\n"))
            return total;
        // The widest name counts all keys of the section, also those left out below. With "fps"
        // and "height", "fps" gets 3 spaces so that both '=' line up.
        size_t width = 0;
        for (const auto& item : variables)
            width = std::max(width, item.first.size());
        for (const auto& [name, variable] : variables) {
            // An unlocked key without a value is left out entirely; a locked one still gets its
            // comment written, but no value line.
            if (variable.locked() != writeLocked || (!writeLocked && !variable.hasValue()))
                continue;
            if (!variable.comment().empty() && !put("\r\n" + variable.comment()))
                return total;
            if (!variable.hasValue())
                continue;
            const std::string padding(width - name.size(), ' ');
            // The parser ends an unquoted value at the first space, so "My Game" would come back
            // as "My" without quotes.
            const bool quoted = variable.value().find(' ') != std::string::npos;
            const std::string value = quoted ? "\"" + variable.value() + "\"" : variable.value();
            if (!put(name + padding + " = " + value + "\r\n"))
                return total;
        }
        if (!put("\r\n"))
            return total;
    }
    return total;
}

void IniConfig::loadSettings(const PathTable& paths)
{
    // A missing game.ini is logged and leaves the defaults.
    (void)readFile(paths.get(PATH_GAME_INI), true);
    // Read second on purpose: both files are read with lock, and the later value wins.
    const std::string& userIni = paths.get(PATH_USER_INI);
    if (platform::fileExists(userIni))
        // A user.ini that cannot be read is logged and leaves the defaults.
        (void)readFile(userIni, true);
}

void IniConfig::saveIfDirty(const PathTable& paths)
{
    if (writePending_) {
        // Cleared before the attempt, so a failed write is not tried again until requestWrite is
        // called. The flag starts out true, so the first call writes setup.ini unless a reread was
        // requested before it.
        writePending_ = false;
        // A failed write is logged; the previous setup.ini stays as it was.
        (void)writeFile(paths.get(PATH_SETUP_INI), false);
    }
    if (rereadPending_) {
        rereadPending_ = false;
        // Before the first apply there is no setup.ini, and nothing to read
        // back. One that cannot be read is logged and leaves the values in
        // memory.
        const std::string& setupIni = paths.get(PATH_SETUP_INI);
        // Read without lock, so keys fixed by game.ini or user.ini keep their values.
        if (platform::fileExists(setupIni))
            (void)readFile(setupIni, false);
    }
}

} // namespace kv
