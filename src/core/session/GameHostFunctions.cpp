/*
 * Carries out the file, folder and tools.ini requests of scripts. Texts are checked first, then
 * paths are expanded and given forward slashes, and only then does the platform layer act. Copying
 * and making folders answer with system error codes, while the tools.ini functions answer with a
 * value or a bool. Nothing is kept between calls, so each one reads the disk afresh.
 */
#include "core/session/GameHostFunctions.h"

#include "core/file/ContainedPath.h"
#include "core/log/Logger.h"
#include "core/path/PathTable.h"
#include "core/session/SystemErrorCode.h"
#include "core/settings/IniConfig.h"
#include "platform/env/Environment.h"
#include "platform/env/ShellFolders.h"
#include "platform/fs/FileOperations.h"
#include "platform/fs/FileSystem.h"

#include <algorithm>

namespace kv {
namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Works on lengths rather than C strings, so the zero in LINE_BREAKS is searched for like any
// other character.
bool holdsAny(const std::string& text, const std::string& characters)
{
    return text.find_first_of(characters) != std::string::npos;
}

// A line break would start a line of its own in the file; a zero would hide
// the rest of the text.
const std::string LINE_BREAKS("\r\n\0", 3);

bool isStorableSection(const std::string& name)
{
    return !name.empty() && !holdsAny(name, LINE_BREAKS + "]");
}

// In an INI line '=' ends the key, and a leading ';' or '[' makes the line a comment or a section
// header. The empty test comes first because the later ones need at least one character.
bool isStorableKey(const std::string& name)
{
    return !name.empty() && !holdsAny(name, LINE_BREAKS + "=") && name[0] != ';' && name[0] != '[' &&
           !isBlank(name.front()) && !isBlank(name.back());
}

// The writer quotes only values with spaces and the reader ends an unquoted
// value at a tab, so tabs and quotes would come back changed.
bool isStorableValue(const std::string& value)
{
    return !holdsAny(value, LINE_BREAKS + "\t\"");
}

std::string withSlashes(std::string path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

bool holdsZero(const std::string& text)
{
    return text.find('\0') != std::string::npos;
}

// Compares whole segments between slashes: "a/../b" gives "a", then "..", and answers true, while
// "a..b" is a single segment and passes. Only '/' separates, so backslashes must be converted
// before the call.
bool climbsUp(const std::string& path)
{
    size_t start = 0;
    while (start <= path.size()) {
        const size_t end = std::min(path.find('/', start), path.size());
        if (path.compare(start, end - start, "..") == 0)
            return true;
        start = end + 1;
    }
    return false;
}

int32_t refusePath(const std::string& text)
{
    logger().error("Refused path [%s]: it leaves its folder", text.c_str());
    return SYSTEM_ERROR_ACCESS_DENIED;
}

int32_t refuseZero(const std::string& text)
{
    logger().error("Refused path [%s]: it holds a zero character", text.c_str());
    return SYSTEM_ERROR_INVALID_NAME;
}

// "/a/b" gives "/a", "/a" gives "/", and "a" gives ".".
std::string folderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

std::string readToolsVariable(const std::string& toolsIniPath, const std::string& section, const std::string& key,
                              const std::string& defaultValue)
{
    if (!platform::fileExists(toolsIniPath)) {
        logger().error("Can't read tools variable: [tools.ini] NOT exist");
        return defaultValue;
    }
    IniConfig tools;
    if (tools.readFile(toolsIniPath, false) < 0) {
        logger().error("Failed read INI data from [%s]", toolsIniPath.c_str());
        return defaultValue;
    }
    const IniCategory* category = tools.findCategory(section);
    const IniVariable* variable = category ? category->findVariable(key) : nullptr;
    std::string value = defaultValue;
    if (variable)
        variable->readText(value, defaultValue);
    return value;
}

bool writeToolsVariable(const std::string& toolsIniPath, const std::string& section, const std::string& key,
                        const std::string& value)
{
    if (!isStorableSection(section) || !isStorableKey(key) || !isStorableValue(value))
        return logger().error("Can't write tools variable [%s] [%s]: text the INI file can't keep", section.c_str(),
                              key.c_str());
    IniConfig tools;
    // A missing file is no failure: the tree starts empty and the file is made. An existing file
    // that cannot be read stops the call, since writing would replace all its settings with this
    // single key.
    if (platform::fileExists(toolsIniPath) && tools.readFile(toolsIniPath, false) < 0)
        return logger().error("Failed read INI data from [%s]", toolsIniPath.c_str());
    tools.category(section).variable(key, false).setValue(value);
    if (tools.writeFile(toolsIniPath, false) < 0)
        return logger().error("Failed write INI data to [%s]", toolsIniPath.c_str());
    return true;
}

std::string expandScriptPath(const std::string& path)
{
    const VariableLookup lookup = [](const std::string& name) {
        if (auto value = platform::environmentVariable(name))
            return value;
        return platform::windowsFolderVariable(name);
    };
    // Slashes are converted after the expansion, so backslashes that come from a variable's value
    // change too.
    return withSlashes(expandEnvironment(path, lookup));
}

int32_t copyGameFile(const std::string& exeFolder, const std::string& source, const std::string& destination)
{
    // The script writes the separator itself; without one the name would be
    // glued to the folder's own name and point beside it. Without a folder
    // the source would start at the root.
    if (exeFolder.empty() || source.empty() || (source[0] != '\\' && source[0] != '/') ||
        !isContainedPath(source.substr(1)))
        return holdsZero(source) ? refuseZero(source) : refusePath(source);
    // A C string ends at the zero, so a file call could act on a shorter name than the script
    // gave.
    if (holdsZero(destination))
        return refuseZero(destination);
    // The two are joined as they are: "/opt/game" and "\data\a.txt" give "/opt/game/data/a.txt".
    const std::string from = exeFolder + withSlashes(source);
    const std::string to = expandScriptPath(destination);
    const platform::CopyResult copied = platform::copyFileReplacing(from, to);
    if (copied)
        return SYSTEM_ERROR_SUCCESS;
    // The error code tells a missing file from a missing folder. For "/g/data/a.txt" the missing
    // name is the file when "/g/data" exists, and the path when it does not. On the destination
    // side it is always the path, because the file itself need not exist before the copy.
    const bool sourceFolderMissing =
        copied.side == platform::CopySide::SOURCE && !platform::directoryExists(folderOf(from));
    const bool missingPath = copied.side == platform::CopySide::DESTINATION || sourceFolderMissing;
    return systemErrorCode(copied.error, missingPath ? MissingName::PATH : MissingName::FILE);
}

int32_t createGameDirectory(const std::string& path)
{
    if (holdsZero(path))
        return refuseZero(path);
    const std::string folder = expandScriptPath(path);
    // Tested on the expanded text, so a ".." written with backslashes or brought in by a variable
    // is found too.
    if (climbsUp(folder))
        return refusePath(path);
    return systemErrorCode(platform::makeDirectory(folder), MissingName::PATH);
}

std::string gameFolderPath(int32_t folder)
{
    const std::string path = platform::shellFolderPath(folder);
    if (!path.empty())
        logger().info("brix: %s", path.c_str());
    return path;
}

} // namespace kv
