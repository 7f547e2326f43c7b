// Every setting of the process as a tree of INI sections sorted by name, each
// holding keys sorted by name.
//
// At start game.ini and then user.ini (next to the executable) fill the tree
// with locked keys; components then read their keys and may make keys of
// their own. Settings the user changes go to unlocked keys and are written to
// setup.ini in the user folder, which is read back with a weaker rule: locked
// keys keep their values. The same reader and writer serve tools.ini and
// console.ini, each in a tree of its own.
//
// Names compare byte-wise (case matters) and count to 127 characters. Keys
// and sections are never removed while the process runs.
#pragma once

#include "core/settings/IniCategory.h"

#include <cstdint>
#include <map>
#include <string>

namespace kv {

class DataStream;
class PathTable;

class IniConfig {
public:
    // Lines of a settings file are read from at most this many bytes.
    static constexpr int32_t MAX_TEXT = 1'048'576;

    // The section of that name, made empty when missing.
    IniCategory& category(const std::string& name);
    const IniCategory* findCategory(const std::string& name) const;
    const std::map<std::string, IniCategory>& categories() const { return categories_; }

    // Reads a settings file into the tree. With `lock` every key is set and
    // locked; without, locked keys keep their values. 1, or -1 when the file
    // cannot be opened (logged).
    [[nodiscard]] int32_t readFile(const std::string& path, bool lock);
    // Writes the keys whose lock equals `writeLocked`, replacing the file
    // only once it is complete. Bytes written, or negative (logged).
    [[nodiscard]] int32_t writeFile(const std::string& path, bool writeLocked) const;
    // Parses the text from the stream's position; bad lines are logged and
    // skipped. Always 1.
    [[nodiscard]] int32_t parse(DataStream& stream, bool lock);
    // Sections in order, keys aligned on their '='. Bytes written, or the
    // first failed (or short) write as a negative result.
    [[nodiscard]] int32_t write(DataStream& stream, bool writeLocked) const;

    // game.ini with lock, then user.ini with lock when it exists.
    void loadSettings(const PathTable& paths);
    // Writes setup.ini when a write is pending, then reads it back when a
    // reread is pending and the file exists.
    void saveIfDirty(const PathTable& paths);

    bool writePending() const { return writePending_; }
    bool rereadPending() const { return rereadPending_; }
    // Each asks for one step and cancels the other.
    void requestWrite();
    void requestReread();

private:
    void parseLine(const std::string& line, int32_t index, bool lock, IniCategory*& current, std::string& pending);

    bool writePending_ = true;
    bool rereadPending_ = false;
    std::map<std::string, IniCategory> categories_;
};

} // namespace kv
