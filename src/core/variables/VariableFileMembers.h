// The members of the script class Variable that reach beyond the tree: the
// XML dump, restoring a cell from the game's files, and saving leaves to and
// loading them from tools.ini (the developers' tuning file).
#pragma once

#include <string>

namespace kv {

class PathTable;
class ResourceDB;
class ScriptVariable;
class VariablesCore;

// Writes the cell's XML dump to the variable log folder: path slot 21 becomes
// the cell's full path (made safe as a file name), and the file is slot 125
// with ".xml", or slot 126 (the value dump) with `valueFile`. A cell outside
// the stores logs "Could locate current variable" and writes nothing.
[[nodiscard]] bool dumpVariable(ScriptVariable& cell, bool valueFile, PathTable& paths, const VariablesCore& core);

// Gives the cell back its value and subtree from its store's single file,
// freshly loaded; the cell's persistent flag stays. False for a cell outside
// the stores, a file that does not load, or a path the file lacks.
[[nodiscard]] bool restoreFromResource(ScriptVariable& cell, const VariablesCore& core, ResourceDB& resources);

// Sets, in `section` of the INI file, one key per leaf of the cell's subtree
// (the cell itself when it has no children): the prefix, '.', and the names
// from the cell down joined by '.'; the value is the leaf's text. Other keys
// of the file stay. False, logged, when the file cannot be read or written.
[[nodiscard]] bool toolsSave(ScriptVariable& cell, const std::string& section, const std::string& prefix,
                             const std::string& iniPath);
// Reads the keys of toolsSave back into the boolean, string and number
// leaves; a missing key leaves its leaf as it was. False, logged, when the
// file is missing or unreadable.
[[nodiscard]] bool toolsLoad(ScriptVariable& cell, const std::string& section, const std::string& prefix,
                             const std::string& iniPath);

} // namespace kv
